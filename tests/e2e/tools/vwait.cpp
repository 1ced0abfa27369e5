// vwait: a process that does nothing but wait until it is ended. Tests copy it under
// any executable name to stand for a program whose process should be found or ended.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  for (;;) Sleep(1000);
}
