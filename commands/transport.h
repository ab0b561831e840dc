// What the invoke transport and channels need from the application that hosts them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "commands/call.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;
class ChannelDataQueue;

// Built once, before any web view exists, and only read afterwards (from any thread).
struct Transport {
  // The per-process invoke key every call must carry.
  std::string invoke_key;
  // The main thread's queue: every answer and page script is handed to it.
  platform::EventLoop* loop = nullptr;
  // Large channel messages waiting for the page to fetch them.
  std::shared_ptr<ChannelDataQueue> channel_data;
  // The access check and dispatch of a call whose key was accepted (main thread).
  std::function<void(const std::shared_ptr<WindowEntry>&, InvokeRequest, Responder)> dispatch;
};

}  // namespace quillmar
