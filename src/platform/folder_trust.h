#pragma once
// Whether a standard user could change a file or folder: the test that decides whether the
// program's own folder may feed anything that runs with administrator rights. A folder the
// user can write (an installation for the user alone, a portable copy) can be changed by
// any program the user runs, so nothing elevated may load or start a file from it.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// One entry of an object's access list, with its trustee as a string SID ("S-1-5-18").
struct AccessEntry {
  std::string trustee;
  std::uint32_t mask = 0;
  bool allows = true;        // false: a deny entry, which grants nothing
  bool inheritOnly = false;  // applies to objects created below, not to this one
};

// An object's owner and access list as the system reports them.
struct ObjectSecurity {
  bool known = false;     // false: the security could not be read
  std::string owner;      // string SID
  bool hasList = false;   // false: a null access list, which lets everyone do everything
  std::vector<AccessEntry> entries;
};

// What an object is to the path being judged.
enum class PathPart {
  kItself,    // the folder or a file in it: no one else may write, add, delete or re-permit
  kAncestor,  // a folder above it: no one else may rename or delete what it holds, or
              // re-permit it; adding new folders beside ours (as every user may on C:\) is harmless
};

// The trustees that may change what an elevated program runs: the system, the
// Administrators group and the installer service.
bool IsTrustedTrustee(const std::string& sid);

// True when only trusted trustees own the object or may change it as `part` says.
bool OnlyTrustedMayChange(const ObjectSecurity& security, PathPart part);

}  // namespace vantrel
