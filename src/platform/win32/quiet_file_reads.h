#pragma once
// While a rule's file is read to show it (its version resource, its icon), a drive without
// its medium fails the read instead of putting up the system's "insert a disk" box, which
// would stop the thread until someone answers it.
#include <windows.h>

namespace vantrel::win32 {

class QuietFileReads {
 public:
  QuietFileReads() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_previous); }
  ~QuietFileReads() { SetThreadErrorMode(m_previous, nullptr); }
  QuietFileReads(const QuietFileReads&) = delete;
  QuietFileReads& operator=(const QuietFileReads&) = delete;

 private:
  DWORD m_previous = 0;
};

}  // namespace vantrel::win32
