/*
 * Derives three OpenSSL environment variables from the executable's folder, leaving alone those
 * that already hold a value.
 */
#include "base/tls_configuration.h"

#include <stdlib.h>

#include <string>

#include "base/executable_folder.h"
#include "base/wide_text.h"

namespace {

void name_unless_set(const wchar_t* variable, const std::wstring& value) {
  const wchar_t* named = _wgetenv(variable);
  // A variable set to empty counts as unset and is overwritten.
  if (named != nullptr && *named != L'\0') return;
  _wputenv_s(variable, value.c_str());
}

}  // namespace

void keep_tls_configuration_in_program_folder() {
  std::wstring folder = wide_text(executable_folder_of_process());
  // C:/app becomes C:\app, matching the backslash joined on below.
  for (wchar_t& c : folder)
    if (c == L'/') c = L'\\';
  name_unless_set(L"OPENSSL_CONF", folder + L"\\openssl.cnf");
  name_unless_set(L"OPENSSL_ENGINES", folder);
  name_unless_set(L"OPENSSL_MODULES", folder);
}
