#pragma once

#include <QByteArrayView>
#include <QtEndian>
#include <stdexcept>
#include <string>

// Bounds-checked little-endian reads from untrusted bytes. Offsets are 64-bit so that a sum of
// 32-bit fields never wraps; a read past the end raises std::out_of_range instead of touching
// memory it does not own.
class LittleEndianBytes {
public:
    explicit LittleEndianBytes(QByteArrayView data) : m_data(data) {}

    quint64 size() const { return quint64(m_data.size()); }
    QByteArrayView view() const { return m_data; }

    quint8 u8(quint64 offset) const { return quint8(*at(offset, 1)); }
    quint16 u16(quint64 offset) const { return qFromLittleEndian<quint16>(at(offset, 2)); }
    quint32 u32(quint64 offset) const { return qFromLittleEndian<quint32>(at(offset, 4)); }

    // The `length` bytes at `offset`, checked like every other read.
    const char* at(quint64 offset, quint64 length) const {
        if (offset > size() || length > size() - offset) {
            throw std::out_of_range("read of " + std::to_string(length) + " bytes at offset " +
                                    std::to_string(offset) + " runs past the end of " +
                                    std::to_string(size()) + " bytes of binary XML");
        }
        return m_data.data() + offset;
    }

private:
    QByteArrayView m_data;
};
