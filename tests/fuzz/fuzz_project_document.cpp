// Any byte string through the opening path: decode, repair, encode, decode again.
// A repaired project must always encode, and its document must read back to the same project.

#include "ProjectPackageChecks.h"
#include "ProjectPersistence.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quorvel;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto decoded = ProjectPersistence::decode(bytes);
    if (!decoded)
        return 0;
    const CueProject repaired = ProjectPackageChecks::repair(std::move(decoded).value());
    (void)ProjectPackageChecks::unsafeReferencedNames(repaired);
    auto encoded = ProjectPersistence::encode(repaired);
    if (!encoded)
        std::abort();
    auto reread = ProjectPersistence::decode(encoded.value());
    if (!reread || !(reread.value() == repaired))
        std::abort();
    return 0;
}
