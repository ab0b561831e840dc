// The launcher's entry point on Windows: a GUI-subsystem program, so no console is opened. It
// reads no command-line option, so the wide command line is left alone. Fatal start-up messages
// go to standard error, which reaches a pipe or file that the starting process gave; without
// one they are lost, as for any GUI program, and the exit status 101 alone tells.
#include <windows.h>

#include "app/startup.h"
#include "platform/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return quillmar::launch([]() -> quillmar::Result<std::unique_ptr<quillmar::platform::Platform>> {
    return std::unique_ptr<quillmar::platform::Platform>(
        std::make_unique<quillmar::platform::win32::Win32Platform>());
  });
}
