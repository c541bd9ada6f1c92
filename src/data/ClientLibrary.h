#pragma once

// The Firebird client library this process loaded.

namespace data {

// Its major version: 3 on Debian 12, 4 on Debian 13. Its embedded engine
// makes and opens databases of that version's on-disk structure only.
int clientMajorVersion();

} // namespace data
