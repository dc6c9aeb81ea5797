#pragma once

#include <QString>

#include "provisioning/little_endian_bytes.h"

// The string pool of an Android binary XML document, decoded on demand. A damaged pool may
// announce up to four billion strings; entries are only decoded when asked for, and an entry
// whose offset or content lies outside its chunk is the empty text.
class BinaryXmlStringPool {
public:
    BinaryXmlStringPool() = default;

    // Reads the pool chunk that starts at `chunkStart`. Raises std::out_of_range when the
    // chunk's header fields lie beyond the end of the data.
    static BinaryXmlStringPool read(const LittleEndianBytes& bytes, quint64 chunkStart);

    quint32 size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Entry `index`, which must be below size().
    QString at(quint32 index) const;

private:
    QString decodeUtf16(quint64 position) const;
    QString decodeUtf8(quint64 position) const;
    // A length field of one unit, or two when the first unit's top bit is set.
    std::optional<std::pair<quint64, quint64>> readLength16(quint64 position) const;
    std::optional<std::pair<quint64, quint64>> readLength8(quint64 position) const;

    LittleEndianBytes m_bytes{QByteArrayView()};
    quint64 m_offsetTable = 0;
    quint64 m_stringsStart = 0;
    quint64 m_end = 0;
    quint32 m_count = 0;
    bool m_utf8 = false;
};
