/*
 * Gives Win32 file calls the manners of POSIX ones: a failure becomes -1 with errno, a Win32
 * handle becomes a C runtime descriptor, and file times become Unix times. Calls relative to a
 * folder first turn its descriptor back into a path, append the name and then work on that full
 * path. The stat calls all end in one conversion from a handle. Permissions are handled through
 * access lists, compared with or rebuilt for the account the process runs as.
 */
#include "base/platform_files.h"

#include <windows.h>
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/wide_text.h"

namespace {

// Callers see only these errno values. The three replacement errors come from ReplaceFileW and
// count as a file in use, like a sharing violation; a code not listed becomes EIO.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// The last error belongs to the calling thread and a later Win32 call may overwrite it, so a
// caller with more work to do first saves the code and uses fail_with.
int fail_with_last_error() {
  errno = errno_of(GetLastError());
  return -1;
}

// The handle is borrowed: the descriptor still owns it, so it must not be passed to CloseHandle.
HANDLE handle_of(int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); }

// The folder's path as the system resolves its handle, with the name appended.
std::wstring path_in(int folder, const std::string& name) {
  const HANDLE handle = handle_of(folder);
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  // When the buffer is too small the call returns the size needed, terminator included; on success
  // it returns the length without it. A path of 300 characters returns 301 against a buffer of
  // 260, the buffer grows to 302, and the second call returns 300.
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  }
  // Zero is a failure, and a length still too large means the path grew between the two calls. The
  // empty string tells callers there is no path.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  // A drive's root already ends in a backslash. With the folder "\\?\C:\labels", the name
  // "sub/name" gives "\\?\C:\labels\sub\name".
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  // A "\\?\" path takes no forward slash.
  std::wstring inside = wide_text(name);
  for (wchar_t& character : inside) {
    if (character == L'/') character = L'\\';
  }
  return path + inside;
}

// Sharing everything, deletion included, keeps a handle opened here from blocking another
// program's, or this one's, rename or removal of the file.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Takes over the handle. On success closing the descriptor closes it too; on failure it is closed
// here, so the caller has nothing to release. _O_BINARY keeps the C runtime from translating line
// ends.
int descriptor_of(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
  const int file = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (file < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return file;
}

// An empty path is how path_in reports failure, so it is turned into ENOENT before any system
// call.
int open_path(const std::wstring& path, DWORD access, DWORD creation, DWORD flags, int crt_flags) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  return descriptor_of(CreateFileW(path.c_str(), access, share_all, nullptr, creation, flags, nullptr), crt_flags);
}

// Windows file times count 100 ns from 1601.
constexpr std::int64_t unix_epoch_in_file_time = 116444736000000000LL;

// One second and 500 ns after 1970 gives 116444736000000000 + 10000000 + 5 = 116444736010000005
// ticks. Anything finer than 100 ns is cut off.
FILETIME file_time_of(const timespec& time) {
  const std::int64_t ticks = unix_epoch_in_file_time + static_cast<std::int64_t>(time.tv_sec) * 10000000LL + time.tv_nsec / 100;
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffff);
  out.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return out;
}

// The way back from file_time_of, without the fraction: 116444736010000005 gives 1.
std::time_t unix_seconds_of(const FILETIME& time) {
  const std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::time_t>((ticks - unix_epoch_in_file_time) / 10000000LL);
}

// The volume and the file's index stand for the device and the inode (the
// index only in the bits st_ino holds), the change time (moved by every write,
// as on POSIX) for st_ctime; a link (a reparse point) counts as neither a file
// nor a folder.
int stat_of_handle(HANDLE handle, struct stat& info) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!GetFileInformationByHandle(handle, &data)) return fail_with_last_error();
  info = {};
  info.st_dev = static_cast<decltype(info.st_dev)>(data.dwVolumeSerialNumber);
  info.st_ino = static_cast<decltype(info.st_ino)>(data.nFileIndexLow);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    info.st_mode = 0;
  } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    info.st_mode = S_IFDIR | 0755;
  } else {
    info.st_mode = S_IFREG | ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666);
  }
  info.st_nlink = static_cast<decltype(info.st_nlink)>(data.nNumberOfLinks);
  // The size comes in two 32-bit halves, and the high one must be widened before the shift: high 1
  // and low 5 make 4294967301 bytes.
  info.st_size = static_cast<decltype(info.st_size)>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                                     data.nFileSizeLow);
  info.st_mtime = unix_seconds_of(data.ftLastWriteTime);
  info.st_atime = unix_seconds_of(data.ftLastAccessTime);
  // The basic data has no change time, so it takes a second query. Where that fails, the last
  // write time stands in and the stat still succeeds.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    FILETIME changed;
    changed.dwLowDateTime = basic.ChangeTime.LowPart;
    changed.dwHighDateTime = static_cast<DWORD>(basic.ChangeTime.HighPart);
    info.st_ctime = unix_seconds_of(changed);
  } else {
    info.st_ctime = unix_seconds_of(data.ftLastWriteTime);
  }
  return 0;
}

// For calls that return their error code instead of setting the last error, and for codes saved
// earlier.
int fail_with(DWORD error) {
  errno = errno_of(error);
  return -1;
}

// The account this process runs as.
class CurrentUser {
 public:
  CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    // This first call has no buffer and is expected to fail; it is made for the size it reports.
    // The second call fills the buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer_.resize(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer_.data(), size, &size)) {
      // The SID lies inside buffer_, so it is valid only as long as this object.
      sid = reinterpret_cast<TOKEN_USER*>(buffer_.data())->User.Sid;
    }
    CloseHandle(token);
  }
  // Stays null when the token cannot be opened or read; users of the class must check it first.
  PSID sid = nullptr;

 private:
  std::string buffer_;
};

// An access list with one entry: the current user, full control. Set protected,
// so nothing inherited from the folder stays.
class OwnerOnlyAcl {
 public:
  // Cannot report failure itself: list stays null and errno is EPERM, so callers test list before
  // using it. user_ is a member and is therefore complete when this body runs.
  OwnerOnlyAcl() {
    if (!user_.sid) {
      errno = EPERM;
      return;
    }
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user_.sid);
    // With no old list to merge, the result holds this single entry. The system allocates it, and
    // the destructor gives it back with LocalFree.
    if (SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS) {
      list = nullptr;
      errno = EPERM;
    }
  }
  ~OwnerOnlyAcl() {
    if (list) LocalFree(list);
  }
  // A copy would free the same list twice.
  OwnerOnlyAcl(const OwnerOnlyAcl&) = delete;
  OwnerOnlyAcl& operator=(const OwnerOnlyAcl&) = delete;
  PACL list = nullptr;

 private:
  CurrentUser user_;
};

}  // namespace

int open_folder(const std::string& path) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  return open_path(wide_text(path), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, _O_RDONLY);
}

int open_in_folder(int folder, const std::string& name) {
  // A link is opened as itself, not refused: the open succeeds, and stat_of_file on the descriptor
  // then shows mode 0, neither file nor folder.
  return open_path(path_in(folder, name), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, _O_RDONLY);
}

int create_in_folder(int folder, const std::string& name) {
  // CREATE_ALWAYS empties an existing file. The right to write attributes is what
  // set_modification_time needs on this descriptor.
  return open_path(path_in(folder, name), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                   _O_WRONLY);
}

int stat_in_folder(int folder, const std::string& name, struct stat& info) {
  const std::wstring path = path_in(folder, name);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Asking for attributes alone lets this succeed even while another program holds the file
  // without sharing it. The backup flag makes folders work too.
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
  const int result = stat_of_handle(handle, info);
  CloseHandle(handle);
  return result;
}

// The handle stays open, since it belongs to the descriptor.
int stat_of_file(int file, struct stat& info) { return stat_of_handle(handle_of(file), info); }

int rename_in_folder(int folder, const std::string& from, const std::string& to) {
  const std::wstring source = path_in(folder, from);
  const std::wstring target = path_in(folder, to);
  if (source.empty() || target.empty()) {
    errno = ENOENT;
    return -1;
  }
  // As POSIX rename(): a folder is never replaced by a file.
  const DWORD existing = GetFileAttributesW(target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return -1;
  }
  // A reader holding the target without FILE_SHARE_DELETE refuses the rename
  // for as long as it holds it; OBS reads a label in a few milliseconds.
  constexpr int attempts = 5;
  // The waits double: 10, 20, 40, 80 and 160 ms, so a target that stays held blocks the calling
  // thread for about 310 ms before the last resort below.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    const DWORD error = GetLastError();
    // Only these two errors can come from a reader's hold and pass with time; waiting would not
    // help with others, such as a missing source.
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return fail_with_last_error();
    std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
  }
  // The argument order is the reverse of MoveFileExW: the file to be replaced comes first. No
  // backup of the old content is kept.
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  // Both names keep their files then, the target its old content whole. A
  // reader's hold shows as access denied too; a read-only target is refused.
  const DWORD error = GetLastError();
  // Reported as EBUSY, so a caller can tell a held file from a forbidden one. When the attributes
  // cannot be read the result has every bit set, the read-only bit included, and the error stays
  // EACCES.
  if (error == ERROR_ACCESS_DENIED && !(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY)) {
    return fail_with(ERROR_SHARING_VIOLATION);
  }
  return fail_with(error);
}

int remove_in_folder(int folder, const std::string& name) {
  const std::wstring path = path_in(folder, name);
  // DeleteFileW refuses folders, as unlinkat does without its folder flag.
  if (path.empty() || !DeleteFileW(path.c_str())) return fail_with_last_error();
  return 0;
}

int make_folder_in(int folder, const std::string& name) {
  const std::wstring path = path_in(folder, name);
  if (path.empty() || !CreateDirectoryW(path.c_str(), nullptr)) return fail_with_last_error();
  return 0;
}

// Shared by stat_path and stat_link, which differ only in the flag: without
// FILE_FLAG_OPEN_REPARSE_POINT the system follows a link to its target.
static int stat_of_path(const std::string& path, struct stat& info, DWORD flags) {
  const HANDLE handle = CreateFileW(wide_text(path).c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
  const int result = stat_of_handle(handle, info);
  CloseHandle(handle);
  return result;
}

int stat_path(const std::string& path, struct stat& info) { return stat_of_path(path, info, 0); }

int stat_link(const std::string& path, struct stat& info) {
  return stat_of_path(path, info, FILE_FLAG_OPEN_REPARSE_POINT);
}

int set_path_modification_time(const std::string& path, const timespec* time) {
  const HANDLE handle = CreateFileW(wide_text(path).c_str(), FILE_WRITE_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
  FILETIME written;
  if (time) {
    written = file_time_of(*time);
  } else {
    GetSystemTimeAsFileTime(&written);
  }
  // The two null pointers leave the creation and access times as they are.
  const bool set = SetFileTime(handle, nullptr, nullptr, &written);
  CloseHandle(handle);
  return set ? 0 : fail_with_last_error();
}

int rename_path(const std::string& from, const std::string& to) {
  // Tried once, without the waits of rename_in_folder, so a target in use fails at once. A file
  // cannot be moved to another volume this way, as copying is not allowed for.
  if (!MoveFileExW(wide_text(from).c_str(), wide_text(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return fail_with_last_error();
  }
  return 0;
}

int open_for_reading(const std::string& path) {
  return open_path(wide_text(path), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _O_RDONLY);
}

std::ptrdiff_t read_at(int file, char* data, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at{};
  // The offset travels with the request in two halves: 0x100000005 becomes Offset 5 and OffsetHigh
  // 1.
  at.Offset = static_cast<DWORD>(offset & 0xffffffff);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // ReadFile takes a 32-bit count, so one call reads at most 0x40000000 bytes. A caller that wants
  // more must go on from the offset it reached.
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(handle_of(file), data, wanted, &got, &at)) {
    // A read starting at or past the end is an error here; it returns 0 instead, as pread does.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return fail_with_last_error();
  }
  return static_cast<std::ptrdiff_t>(got);
}

int set_modification_time(int file, const timespec& time) {
  const FILETIME written = file_time_of(time);
  if (!SetFileTime(handle_of(file), nullptr, nullptr, &written)) return fail_with_last_error();
  return 0;
}

int sync_file(int file) { return ::_commit(file); }

// Through a handle of its own with the right to change the list: the one the file
// was opened with (Qt's) may lack it.
int restrict_file_to_owner(int file) {
  const OwnerOnlyAcl acl;
  // The constructor has already set errno.
  if (!acl.list) return -1;
  const HANDLE handle = ReOpenFile(handle_of(file), WRITE_DAC | READ_CONTROL, share_all, 0);
  if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
  const DWORD result = SetSecurityInfo(handle, SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, acl.list, nullptr);
  // Closes only the handle opened here; the caller's descriptor stays usable.
  CloseHandle(handle);
  if (result != ERROR_SUCCESS) return fail_with(result);
  return 0;
}

int restrict_path_to_owner(const std::string& path) {
  const OwnerOnlyAcl acl;
  if (!acl.list) return -1;
  // A local copy, because the call takes a pointer to writable text.
  std::wstring name = wide_text(path);
  const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, acl.list, nullptr);
  if (result != ERROR_SUCCESS) return fail_with(result);
  return 0;
}

// Compares each allowing entry with the account the process runs as, which stands for the owner;
// the file's recorded owner is not looked up.
int readable_by_others(const std::string& path) {
  const CurrentUser user;
  if (!user.sid) return -1;
  std::wstring name = wide_text(path);
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result = GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             &list, nullptr, &descriptor);
  if (result != ERROR_SUCCESS) return fail_with(result);
  int others = list == nullptr ? 1 : 0;  // no list at all lets everyone in
  for (DWORD index = 0; list != nullptr && index < list->AceCount && others == 0; ++index) {
    void* entry = nullptr;
    if (!GetAce(list, index, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // Entries of other types, such as those that deny, are passed over.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // One entry for someone else is enough, whatever rights it carries: a list with the user and
    // one group gives 1, a list with the user alone gives 0.
    if (!EqualSid(const_cast<DWORD*>(&allowed->SidStart), user.sid)) others = 1;
  }
  // The list lies inside the descriptor, so this must come after the loop.
  LocalFree(descriptor);
  return others;
}

bool is_symbolic_link(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_text(path).c_str());
  // Any reparse point counts, a junction as well as a symbolic link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

timespec modification_time_of(const struct stat& info) { return timespec{info.st_mtime, 0}; }

timespec change_time_of(const struct stat& info) { return timespec{info.st_ctime, 0}; }
