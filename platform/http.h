// Requests and responses of the custom URL schemes, as the backends hand them to the core.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar::platform {

// Shared, immutable bytes: a body travels from the engine to a command and back without copies.
class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::string data) : data_(std::make_shared<const std::string>(std::move(data))) {}
  explicit Bytes(std::shared_ptr<const std::string> data) : data_(std::move(data)) {}
  // Borrows constant data that lives as long as the process (embedded files).
  static Bytes borrow(std::string_view constant) {
    Bytes b;
    b.view_ = constant;
    b.borrowed_ = true;
    return b;
  }

  std::string_view view() const {
    return borrowed_ ? view_ : (data_ ? std::string_view(*data_) : std::string_view());
  }
  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  // The owner, for backends that hand the memory to the engine without copying.
  const std::shared_ptr<const std::string>& owner() const { return data_; }
  bool borrowed() const { return borrowed_; }

 private:
  std::shared_ptr<const std::string> data_;
  std::string_view view_;
  bool borrowed_ = false;
};

// Header names compare without regard to ASCII case; the first of a name wins on lookup.
class Headers {
 public:
  void add(std::string name, std::string value) {
    items_.emplace_back(std::move(name), std::move(value));
  }
  void set(std::string_view name, std::string value);
  const std::string* find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  bool operator==(const Headers&) const = default;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// Request bodies are read only up to this size; a longer one arrives as BodyState::TooLarge
// and is refused. Far above any byte payload a page hands a command (images, files); channel
// data, which can be larger, travels the other way, in responses.
inline constexpr size_t kMaxRequestBodyBytes = size_t{256} << 20;

// Whether a request's body was read to its end.
enum class BodyState {
  Complete,
  TooLarge,  // longer than kMaxRequestBodyBytes: reading stopped, the body is empty
  Failed,    // reading failed part-way: the body is empty, body_error says why
};

struct SchemeRequest {
  std::string method;
  std::string uri;
  Headers headers;
  Bytes body;
  BodyState body_state = BodyState::Complete;
  std::string body_error;
};

// Collects a body that the engine hands over in pieces, for the backends. Keeps nothing of a
// body that goes over the limit or fails.
class BodyCollector {
 public:
  explicit BodyCollector(size_t limit = kMaxRequestBodyBytes) : limit_(limit) {}
  // Adds a piece; false once the body is over the limit (stop reading).
  bool append(std::string_view piece);
  void fail(std::string reason);
  // Moves the body and its state into `request`.
  void finish(SchemeRequest& request);

 private:
  size_t limit_;
  std::string body_;
  BodyState state_ = BodyState::Complete;
  std::string error_;
};

struct SchemeResponse {
  int status = 200;
  Headers headers;
  Bytes body;
};

// Hands one response to the engine. Must be called on the main thread, at most once.
using SchemeResponder = std::function<void(SchemeResponse)>;

}  // namespace quillmar::platform
