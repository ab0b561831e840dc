#include "platform/win32/network_watch.h"

#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

namespace quillmar::platform::win32 {
namespace {

// On a thread of the system's: only decides whether the change is worth telling the main thread.
void CALLBACK on_interface_change(void* context, MIB_IPINTERFACE_ROW* row,
                                  MIB_NOTIFICATION_TYPE type) {
  if (!row || (type != MibAddInstance && type != MibParameterNotification)) return;
  // The notification carries the interface's keys only; its state is looked up.
  MIB_IPINTERFACE_ROW entry{};
  entry.Family = row->Family;
  entry.InterfaceLuid = row->InterfaceLuid;
  if (GetIpInterfaceEntry(&entry) != NO_ERROR || !entry.Connected) return;
  static_cast<NetworkWatch*>(context)->notify();
}

}  // namespace

NetworkWatch::~NetworkWatch() {
  // Waits for a callback in progress, which may still reach this object.
  if (notification_) CancelMibChangeNotify2(notification_);
}

void NetworkWatch::add(std::function<void()> on_available) {
  watchers_->push_back(std::move(on_available));
  if (notification_) return;
  // Wine (8) accepts the registration but never calls back: it reports no network changes, so
  // there a window showing the error page waits for its timed retry or the player's Retry.
  HANDLE handle = nullptr;
  if (NotifyIpInterfaceChange(AF_UNSPEC, on_interface_change, this, FALSE, &handle) == NO_ERROR)
    notification_ = handle;
}

void NetworkWatch::notify() {
  loop_.post([weak = std::weak_ptr<Watchers>(watchers_)] {
    auto watchers = weak.lock();
    if (!watchers) return;
    for (const auto& watcher : *watchers) watcher();
  });
}

}  // namespace quillmar::platform::win32
