#include "base/tls_configuration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "base/executable_folder.h"
#include "base/wide_text.h"

namespace {

std::string variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? narrow_text(value) : std::string();
}

std::string in_windows_form(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

// A planted openssl.cnf in a folder compiled into OpenSSL must never be read:
// the program names its own folder, unless the operator named one.
TEST(TlsConfiguration, OpenSslLooksOnlyInTheProgramsFolderUnlessTheOperatorNamedOne) {
  _wputenv_s(L"OPENSSL_CONF", L"");
  _wputenv_s(L"OPENSSL_ENGINES", L"");
  _wputenv_s(L"OPENSSL_MODULES", L"C:\\chosen\\modules");
  keep_tls_configuration_in_program_folder();
  const std::string folder = in_windows_form(executable_folder_of_process());
  EXPECT_EQ(variable(L"OPENSSL_CONF"), folder + "\\openssl.cnf");
  EXPECT_EQ(variable(L"OPENSSL_ENGINES"), folder);
  EXPECT_EQ(variable(L"OPENSSL_MODULES"), "C:\\chosen\\modules");
}
