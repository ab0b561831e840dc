// The page the stand-in plays once the launcher has opened its first address: calls as the
// bridge's scripts make them, on both carriers, events of the engine, and a check of each answer
// and of what it changed. Each step and its verdict go to the log; the steps run one after the
// other from the UI thread's posted messages and timers.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Engine;
struct Exchange;

class PagePlayer {
 public:
  explicit PagePlayer(Engine& engine);
  // A navigation to `uri` has loaded (the engine raised its events).
  void navigated(const std::wstring& uri);

 private:
  using Next = std::function<void()>;
  using Step = std::function<void(Next)>;

  void run(size_t at);
  // The last step: the log's final line, then the window closed as the player's button does.
  Step closing_step();
  // Calls `check` every 50 ms until it answers true, or says why it gave up after `limit_ms`.
  void wait_for(std::string what, std::function<bool()> check, std::function<void(bool)> then,
                UINT limit_ms = 30000);
  std::shared_ptr<Exchange> ipc(const std::string& cmd, const std::string& json);
  void send(std::shared_ptr<Exchange> exchange, Next then);
  void post_message(const std::string& text);
  // A message of any JSON value; only a string has `as_string`.
  void post(const std::string& json, std::optional<std::string> as_string = std::nullopt);
  bool executed_callback(unsigned id, std::string* script = nullptr) const;
  HWND root() const;

  std::vector<Step> steps();
  // The game's sound and the player's downloads.
  std::vector<Step> game_steps();
  // The engine's browser process ends, and the web view the launcher makes after it.
  std::vector<Step> browser_exit_steps();
  std::vector<Step> after_browser_exit_steps();
  // A local page's window menu, its shortcut pressed in the web view.
  std::vector<Step> menu_shortcut_steps();
  // The page follows a link to the launcher's own pages, from where its next calls come.
  std::vector<Step> local_page_steps();
  // Only the launcher's own page asking which installer put the program there.
  std::vector<Step> bundle_type_steps();

  Engine& engine_;
  std::vector<Step> steps_;
  std::wstring home_;
  std::string origin_;
  std::string key_;
  std::string document_id_;
  unsigned next_callback_ = 1000;
  size_t loads_ = 0;  // game-page loads so far
  bool started_ = false;
  HWND root_ = nullptr;
};

}  // namespace standin
