/*
 * Walks the top-level chunks of a compiled manifest in order, keeping the latest string pool and
 * searching each element start for the package name. The pool has to come before the element,
 * because names and texts are stored as indices into it. parseManifestPackage() makes sure that a
 * chunk lies within the document before findPackageAttribute() reads it, and the first name that
 * is not empty ends the walk.
 */
#include "provisioning/manifest_parser.h"

#include "provisioning/binary_xml_string_pool.h"
#include "provisioning/little_endian_bytes.h"

namespace {

namespace ChunkType {
constexpr quint16 document = 0x0003;
constexpr quint16 stringPool = 0x0001;
constexpr quint16 elementStart = 0x0102;
}  // namespace ChunkType

constexpr quint16 minElementHeaderSize = 16;
constexpr quint16 minAttributeSize = 20;
constexpr quint32 noIndex = 0xFFFFFFFF;
constexpr quint8 stringDataType = 3;

// The package attribute of the element start chunk at `chunk`, when the element is the
// manifest. `end` is the chunk end, which lies within the data.
std::optional<QString> findPackageAttribute(const LittleEndianBytes& bytes, quint64 chunk,
                                            quint64 end, const BinaryXmlStringPool& pool) {
    if (pool.isEmpty()) return std::nullopt;
    const quint64 header = chunk + bytes.u16(chunk + 2);
    // The 20 bytes cover the element fields read below, the last of which ends at header + 14.
    if (header - chunk < minElementHeaderSize || header + 20 > end) return std::nullopt;

    const quint32 elementName = bytes.u32(header + 4);
    if (elementName >= pool.size() || pool.at(elementName) != QLatin1String("manifest")) {
        return std::nullopt;
    }
    const quint16 attributeStart = bytes.u16(header + 8);
    const quint16 attributeSize = bytes.u16(header + 10);
    const quint16 attributeCount = bytes.u16(header + 12);
    // Each attribute is read up to its byte 20. A smaller step would make neighbours overlap, and
    // a step of 0 would read the same one again for the whole count.
    if (attributeSize < minAttributeSize) return std::nullopt;

    // The start offset counts from the end of the chunk header, not from the chunk.
    quint64 attribute = header + attributeStart;
    for (quint16 i = 0; i < attributeCount && attribute + minAttributeSize <= end;
         ++i, attribute += attributeSize) {
        const quint32 name = bytes.u32(attribute + 4);
        if (name >= pool.size() || pool.at(name) != QLatin1String("package")) continue;
        const quint32 rawValue = bytes.u32(attribute + 8);
        // The raw text is preferred. Without one, the typed value serves if its type byte says
        // string, as its data is then a pool index as well.
        if (rawValue != noIndex && rawValue < pool.size()) return pool.at(rawValue);
        const quint32 data = bytes.u32(attribute + 16);
        if (bytes.u8(attribute + 15) == stringDataType && data < pool.size()) return pool.at(data);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> parseManifestPackage(QByteArrayView data) {
    const LittleEndianBytes bytes(data);
    if (bytes.size() < 8 || bytes.u16(0) != ChunkType::document) return std::nullopt;
    const quint64 documentEnd = bytes.u32(4);
    if (documentEnd == 0 || documentEnd > bytes.size()) return std::nullopt;

    BinaryXmlStringPool pool;
    quint64 chunk = bytes.u16(2);
    while (chunk + 8 <= documentEnd) {
        const quint16 type = bytes.u16(chunk);
        const quint16 headerSize = bytes.u16(chunk + 2);
        const quint32 chunkSize = bytes.u32(chunk + 4);
        // With both sizes at least 8, each round moves forward and the loop ends; a chunk size of
        // 0 would stay on the same chunk forever.
        if (headerSize < 8 || chunkSize < headerSize || chunk + chunkSize > documentEnd) break;
        const quint64 chunkEnd = chunk + chunkSize;

        if (type == ChunkType::stringPool) pool = BinaryXmlStringPool::read(bytes, chunk);
        if (type == ChunkType::elementStart) {
            auto package = findPackageAttribute(bytes, chunk, chunkEnd, pool);
            // An empty name does not count, and the walk goes on to the next chunk.
            if (package && !package->isEmpty()) return package;
        }
        chunk = chunkEnd;
    }
    return std::nullopt;
}
