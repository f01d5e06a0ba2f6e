#pragma once

// OpenSSL reads its configuration file (which can load engines and modules, so
// DLLs) from folders compiled into the library at its first use. A Windows build
// may carry folders there that any user can create on the current drive, so
// unless the operator named them, the program's own folder is named instead,
// writable only by whoever could replace the program. Nothing to do on POSIX,
// where those folders belong to root. Call before the first HTTPS request.
void keep_tls_configuration_in_program_folder();
