#include "file_access.h"

#include <windows.h>
#include <aclapi.h>

#include "base/platform_files.h"
#include "base/wide_text.h"

unsigned permissions_of(const std::string& path) {
  const int others = readable_by_others(path);
  if (others < 0) return 0;
  return others ? 0644 : 0600;
}

// Everyone may read; the list is left open to the folder's inherited entries.
bool make_readable_by_all(const std::string& path) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_READ;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
  PACL list = nullptr;
  const bool made = SetEntriesInAclW(1, &access, nullptr, &list) == ERROR_SUCCESS;
  std::wstring name = wide_text(path);
  const bool set = made && SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                                 DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                                 nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
  if (list) LocalFree(list);
  FreeSid(everyone);
  return set;
}

// Wine shows a file's access list made from its POSIX mode bits and keeps no list
// set on it; real Windows keeps it.
const char* file_access_unavailable() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
    return "Wine derives a file's access list from its POSIX mode bits and ignores a list set on it, so the "
           "owner-only ACL cannot be checked under Wine";
  }
  return nullptr;
}

ScopedUmask::ScopedUmask(unsigned) {}

ScopedUmask::~ScopedUmask() = default;
