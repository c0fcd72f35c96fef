/*
 * Asks the attachment for its insert, update and delete counters and sums them into one total per
 * relation id. The reply is a run of clusters, each a one-byte item tag, a two-byte length and a
 * list of six-byte entries. When the engine marks the reply truncated, the buffer grows fourfold
 * and the whole request is sent again.
 */
#include "catalogue/fb/FbTableWrites.h"

#include "catalogue/fb/FbApi.h"
#include "catalogue/fb/FbConnection.h"

#include <vector>

using namespace Firebird;

namespace fb {

namespace {

// The engine's little-endian integers of LENGTH bytes.
qint64 readInt(const unsigned char *p, int length)
{
    // The engine's portable integer reader decodes little-endian bytes whatever the host's byte
    // order.
    return isc_portable_integer(p, short(length));
}

} // namespace

std::map<int, qint64> tableWriteCounts(Connection &conn)
{
    static const unsigned char items[] = {isc_info_insert_count, isc_info_update_count, isc_info_delete_count,
                                          isc_info_end};
    std::vector<unsigned char> buf(16384);
    std::map<int, qint64> counts;
    for (;;) {
        api::Status st;
        conn.handle()->getInfo(&st, sizeof items, items, unsigned(buf.size()), buf.data());
        st.check();
        const unsigned char *p = buf.data();
        const unsigned char *end = p + buf.size();
        bool truncated = false;
        // A truncated pass may already have added some clusters, so each retry starts from an
        // empty map.
        counts.clear();
        while (p < end && *p != isc_info_end) {
            if (*p == isc_info_truncated) {
                truncated = true;
                break;
            }
            // Three bytes are the least a cluster can hold: the tag and its two-byte length.
            if (p + 3 > end)
                throw Error(QStringLiteral("Malformed table counts from the engine"));
            const int length = int(readInt(p + 1, 2));
            const unsigned char *entry = p + 3;
            const unsigned char *next = entry + length;
            if (next > end)
                throw Error(QStringLiteral("Malformed table counts from the engine"));
            // Each entry: a two-byte relation id and a four-byte count.
            for (; entry + 6 <= next; entry += 6)
                counts[int(readInt(entry, 2))] += readInt(entry + 2, 4);
            // A cluster of length 12 holds two entries, one per relation; the three item clusters
            // add into the same relation's total.
            p = next;
        }
        if (!truncated)
            return counts;
        // The buffer goes 16384, 65536, 262144 bytes and so on until the reply fits.
        buf.resize(buf.size() * 4);
    }
}

} // namespace fb
