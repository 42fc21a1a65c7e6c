/*
 * Inflates a whole gzip source with zlib into a discarded scratch buffer, resetting the inflater
 * for each further member, so only completeness and trailers decide the result.
 */
#include "coding/GzipStream.h"

#include <zlib.h>

#include <vector>

namespace sorvel {

bool GzipStreamIntact(TStream& Source) {
    z_stream z{};
    // 16 + 15: a gzip wrapper, whose CRC-32 and length inflate checks against the trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    // Ends the inflater on every return, an exception from Source included.
    struct TEnd {
        z_stream& Z;
        ~TEnd() { inflateEnd(&Z); }
    } end{z};
    std::vector<unsigned char> in(256 * 1024), out(256 * 1024);
    Source.SetPosition(0);
    bool memberEnded = false;
    for (;;) {
        if (z.avail_in == 0) {
            const size_t n = Source.Read(in.data(), in.size());
            // True only when input stops right after a member ended: an empty source or a
            // truncated member gives false.
            if (n == 0) return memberEnded;
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        // Another member follows the one that ended.
        if (memberEnded) {
            if (inflateReset(&z) != Z_OK) return false;
            memberEnded = false;
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) memberEnded = true;
        else if (r != Z_OK && !(r == Z_BUF_ERROR && z.avail_in == 0)) return false;
    }
}

}  // namespace sorvel
