// A second translation unit including the SDK header: its IID constants must fold into one
// object with the first unit's at link time, not clash as duplicate definitions.
#include "platform/win32/webview2_compat.h"

const IID& environment_iid_seen_by_second_unit() {
  return IID_ICoreWebView2Environment;
}
