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

#include "platform/body_budget.h"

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
  TooLarge,    // longer than kMaxRequestBodyBytes: reading stopped, the body is empty
  OverBudget,  // the bodies in flight together had no room for it: reading stopped, it is empty
  Failed,      // reading failed part-way: the body is empty, body_error says why
};

struct SchemeRequest {
  std::string method;
  std::string uri;
  Headers headers;
  Bytes body;
  BodyState body_state = BodyState::Complete;
  std::string body_error;
  // The body's share of the in-flight budget, given back when the last holder lets it go (the
  // core does once the call is dispatched or refused).
  std::shared_ptr<BodyCharge> body_charge;
};

// Collects a body that the engine hands over in pieces, for the backends, charging each piece
// to `charge`. Keeps nothing, and gives its charge back, once the body goes over the limit or
// the budget, or fails.
class BodyCollector {
 public:
  explicit BodyCollector(size_t limit = kMaxRequestBodyBytes, BodyCharge charge = {})
      : limit_(limit), charge_(std::move(charge)) {}
  // Adds a piece; false once the body is over the limit or the budget (stop reading).
  bool append(std::string_view piece);
  void fail(std::string reason);
  // Moves the body, its state and its charge into `request`.
  void finish(SchemeRequest& request);

 private:
  void drop(BodyState why);

  size_t limit_;
  BodyCharge charge_;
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

// The core's decision on a request it has seen only the head of (method, URI, headers; no body
// yet). Without `on_body` the core has taken the request as it is (answered it, or will, or
// dropped it) and its body is never read. With it, the backend reads the body, at most
// kMaxRequestBodyBytes and each piece charged to `budget`, then hands it to `on_body` on the
// main thread: a SchemeRequest with only its body fields set (body_state telling how the read
// ended), the head having gone to the core already. A backend that drops `on_body` uncalled
// (the web view went meanwhile) drops the request unanswered.
struct BodyPlan {
  std::function<void(SchemeRequest)> on_body;
  std::shared_ptr<BodyBudget> budget;
};

}  // namespace quillmar::platform
