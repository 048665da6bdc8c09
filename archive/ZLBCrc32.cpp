#include "archive/ZLBCrc32.h"

#include <algorithm>

#ifdef ORDELIN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

std::uint32_t ZLBCrc32(std::uint32_t Crc, const void* Data, std::size_t Count) {
#ifdef ORDELIN_HAVE_LIBDEFLATE
    // Folds with carry-less multiplication where the processor has it: several times zlib's speed,
    // which otherwise bounds how fast an archive opens and a member is checked.
    return libdeflate_crc32(Crc, Data, Count);
#else
    const auto* p = static_cast<const unsigned char*>(Data);
    uLong c = Crc;
    while (Count > 0) {
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(Count, 1u << 30));
        c = crc32(c, p, piece);
        p += piece;
        Count -= piece;
    }
    return static_cast<std::uint32_t>(c);
#endif
}
