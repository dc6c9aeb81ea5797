/*
 * Locates the parts of a string pool chunk once, then decodes single entries on request. read()
 * stores positions within the whole data; at() goes from the offset table to the string, whose
 * length field is read before its characters are copied. These steps are checked against the
 * chunk's end and give an empty text when something does not fit, whereas a read beyond the data
 * itself throws.
 */
#include "provisioning/binary_xml_string_pool.h"

namespace {
constexpr quint32 utf8Flag = 0x100;
}

BinaryXmlStringPool BinaryXmlStringPool::read(const LittleEndianBytes& bytes, quint64 chunkStart) {
    BinaryXmlStringPool pool;
    pool.m_bytes = bytes;
    const quint16 headerSize = bytes.u16(chunkStart + 2);
    // Not compared with the data size here, so the caller checks the chunk size first; with an end
    // beyond the data, at() could throw instead of giving an empty text.
    pool.m_end = chunkStart + bytes.u32(chunkStart + 4);
    pool.m_count = bytes.u32(chunkStart + 8);
    pool.m_utf8 = (bytes.u32(chunkStart + 16) & utf8Flag) != 0;
    pool.m_stringsStart = chunkStart + bytes.u32(chunkStart + 20);
    pool.m_offsetTable = chunkStart + headerSize;
    return pool;
}

QString BinaryXmlStringPool::at(quint32 index) const {
    // Widened before multiplying: in 32 bits, index 0x40000000 times 4 would wrap to 0 and read
    // entry 0.
    const quint64 entry = m_offsetTable + 4 * quint64(index);
    if (entry + 4 > m_end) return {};
    const quint64 position = m_stringsStart + m_bytes.u32(entry);
    if (position >= m_end) return {};
    return m_utf8 ? decodeUtf8(position) : decodeUtf16(position);
}

// Gives the length and the position after the length field, or nothing when the field
// does not fit before the chunk end.
std::optional<std::pair<quint64, quint64>> BinaryXmlStringPool::readLength16(
    quint64 position) const {
    if (position + 2 > m_end) return std::nullopt;
    const quint16 first = m_bytes.u16(position);
    if ((first & 0x8000) == 0) return std::pair{quint64(first), position + 2};
    if (position + 4 > m_end) return std::nullopt;
    // The first unit gives the high bits: 0x8001 followed by 0x0002 is 0x10002, or 65538 units.
    return std::pair{(quint64(first & 0x7FFF) << 16) | m_bytes.u16(position + 2), position + 4};
}

std::optional<std::pair<quint64, quint64>> BinaryXmlStringPool::readLength8(
    quint64 position) const {
    if (position + 1 > m_end) return std::nullopt;
    const quint8 first = m_bytes.u8(position);
    if ((first & 0x80) == 0) return std::pair{quint64(first), position + 1};
    if (position + 2 > m_end) return std::nullopt;
    // Same scheme with bytes: 0x81 followed by 0x05 is 0x105, or 261.
    return std::pair{(quint64(first & 0x7F) << 8) | m_bytes.u8(position + 1), position + 2};
}

QString BinaryXmlStringPool::decodeUtf16(quint64 position) const {
    const auto length = readLength16(position);
    if (!length) return {};
    const auto [units, data] = *length;
    if (data + 2 * units > m_end) return {};
    QString text(qsizetype(units), Qt::Uninitialized);
    // Converts unit by unit, so the text is right on a big-endian host too and the source needs no
    // alignment.
    qFromLittleEndian<quint16>(m_bytes.at(data, 2 * units), qsizetype(units), text.data());
    return text;
}

QString BinaryXmlStringPool::decodeUtf8(quint64 position) const {
    // The first length counts UTF-16 units and is not needed; the second counts the bytes.
    const auto utf16Length = readLength8(position);
    if (!utf16Length) return {};
    const auto byteLength = readLength8(utf16Length->second);
    if (!byteLength) return {};
    const auto [count, data] = *byteLength;
    if (data + count > m_end) return {};
    return QString::fromUtf8(m_bytes.at(data, count), qsizetype(count));
}
