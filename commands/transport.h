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
class WorkerPool;

// Built once, before any web view exists, and only read afterwards (from any thread).
struct Transport {
  // The per-process invoke key every call must carry.
  std::string invoke_key;
  // The main thread's queue: every answer and page script is handed to it.
  platform::EventLoop* loop = nullptr;
  // Large channel messages waiting for the page to fetch them.
  std::shared_ptr<ChannelDataQueue> channel_data;
  // The request bodies being read or waiting for dispatch, over every web view.
  std::shared_ptr<platform::BodyBudget> body_budget = std::make_shared<platform::BodyBudget>();
  // Where large JSON bodies are parsed, off the main thread; without it they are parsed on it.
  WorkerPool* parse_workers = nullptr;
  // The access check and dispatch of a call whose key was accepted (main thread).
  std::function<void(const std::shared_ptr<WindowEntry>&, InvokeRequest, Responder)> dispatch;
};

}  // namespace quillmar
