/*
 * An empty body lets callers make the call without a platform check.
 */
#include "base/tls_configuration.h"

void keep_tls_configuration_in_program_folder() {}
