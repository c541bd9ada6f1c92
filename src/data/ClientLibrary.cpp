#include "data/ClientLibrary.h"

#include "data/FbApi.h"

namespace data {

// The product's version (isc_get_client_major_version gives the old
// implementation number, 6 for Firebird 3.0).
int clientMajorVersion() { return static_cast<int>(fb::util()->getClientVersion() >> 8); }

} // namespace data
