/*
 * Serializes binary XML as little-endian chunks, each starting with its type, header size and
 * total size. A builder starts from chunkHeader or nodeHeader, appends its fields and passes the
 * result through finished, which fills in the size. The static builders return standalone chunks;
 * the writer concatenates them in call order, and document puts the outer header in front. Neither
 * element nesting nor string indices are checked, so callers must keep both right.
 */
#include "binary_xml_writer.h"

#include <QtEndian>

namespace {

constexpr quint16 documentType = 0x0003;
constexpr quint16 stringPoolType = 0x0001;
constexpr quint16 namespaceStartType = 0x0100;
constexpr quint16 elementStartType = 0x0102;
constexpr quint16 elementEndType = 0x0103;
constexpr quint32 utf8Flag = 0x100;
constexpr quint16 nodeHeaderSize = 16;  // chunk header, line number, comment index

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Overwrites four bytes already present; offset + 4 must not exceed the size.
void set32(QByteArray& out, qsizetype offset, quint32 value) {
    qToLittleEndian(value, out.data() + offset);
}

void padTo4(QByteArray& out) {
    while (out.size() % 4 != 0) out.append('\0');
}

QByteArray chunkHeader(quint16 type, quint16 headerSize) {
    QByteArray out;
    put16(out, type);
    put16(out, headerSize);
    put32(out, 0);  // chunk size, set once the chunk is complete
    return out;
}

// Must come last: the size at offset 4 counts the header and everything appended so far. The chunk
// is taken by value, so the caller's array stays unchanged.
QByteArray finished(QByteArray chunk) {
    set32(chunk, 4, quint32(chunk.size()));
    return chunk;
}

QByteArray nodeHeader(quint16 type) {
    QByteArray out = chunkHeader(type, nodeHeaderSize);
    put32(out, 1);                      // line number
    put32(out, XmlAttribute::noIndex);  // comment
    return out;
}

// Up to 0x7F takes one byte. Above that the high bit marks a first byte holding the upper bits:
// 300 (0x12C) becomes 0x81 0x2C.
void putLength8(QByteArray& out, quint32 length) {
    if (length > 0x7F) out.append(char(0x80 | (length >> 8)));
    out.append(char(length & 0xFF));
}

// The same scheme in 16-bit units: 0x12345 becomes 0x8001 0x2345.
void putLength16(QByteArray& out, quint32 length) {
    if (length > 0x7FFF) put16(out, quint16(0x8000 | (length >> 16)));
    put16(out, quint16(length & 0xFFFF));
}

QByteArray encodeString(const QString& text, StringEncoding encoding) {
    QByteArray out;
    if (encoding == StringEncoding::utf8) {
        const QByteArray utf8 = text.toUtf8();
        // UTF-8 strings carry two lengths, UTF-16 units and then bytes: "é" gives 1, 2, its two
        // bytes and a zero.
        putLength8(out, quint32(text.size()));
        putLength8(out, quint32(utf8.size()));
        out += utf8;
        out.append('\0');
    } else {
        putLength16(out, quint32(text.size()));
        for (const QChar unit : text) put16(out, unit.unicode());
        put16(out, 0);
    }
    return out;
}

}  // namespace

QByteArray BinaryXmlWriter::stringPoolChunk(const QStringList& strings, StringEncoding encoding) {
    constexpr quint16 headerSize = 28;
    QByteArray offsets;
    QByteArray data;
    for (const QString& text : strings) {
        // Offsets count from the start of the string data, not of the chunk. For "a" and "bc" in
        // UTF-16 they are 0 and 6, as "a" takes a length, one unit and a terminator of two bytes
        // each.
        put32(offsets, quint32(data.size()));
        data += encodeString(text, encoding);
    }
    padTo4(data);

    QByteArray chunk = chunkHeader(stringPoolType, headerSize);
    put32(chunk, quint32(strings.size()));
    put32(chunk, 0);  // style count
    put32(chunk, encoding == StringEncoding::utf8 ? utf8Flag : 0);
    // The offset table sits between header and data, so two strings put the data at 28 + 8 = 36.
    put32(chunk, quint32(headerSize + offsets.size()));  // strings start
    put32(chunk, 0);                                     // styles start
    return finished(chunk + offsets + data);
}

QByteArray BinaryXmlWriter::namespaceStartChunk(quint32 prefix, quint32 uri) {
    QByteArray chunk = nodeHeader(namespaceStartType);
    put32(chunk, prefix);
    put32(chunk, uri);
    return finished(chunk);
}

QByteArray BinaryXmlWriter::elementStartChunk(quint32 name, const QList<XmlAttribute>& attributes,
                                              quint16 attributeSize) {
    // Counted from the end of the 16-byte node header: two 4-byte indices and six 2-byte fields
    // make 20.
    constexpr quint16 attributeStart = 20;
    QByteArray chunk = nodeHeader(elementStartType);
    put32(chunk, XmlAttribute::noIndex);  // namespace
    put32(chunk, name);
    put16(chunk, attributeStart);
    put16(chunk, attributeSize);
    put16(chunk, quint16(attributes.size()));
    put16(chunk, 0);  // id attribute
    put16(chunk, 0);  // class attribute
    put16(chunk, 0);  // style attribute
    for (const XmlAttribute& attribute : attributes) {
        const qsizetype start = chunk.size();
        put32(chunk, attribute.ns);
        put32(chunk, attribute.name);
        put32(chunk, attribute.rawValue);
        put16(chunk, 8);  // typed value size
        chunk.append('\0');
        chunk.append(char(attribute.dataType));
        put32(chunk, attribute.data);
        // The fields above fill 20 bytes, so a size of 24 adds four zeros. A smaller size adds
        // nothing and cuts nothing off, leaving the declared size below what is written.
        chunk.append(QByteArray(qMax<qsizetype>(0, start + attributeSize - chunk.size()), '\0'));
    }
    return finished(chunk);
}

QByteArray BinaryXmlWriter::elementEndChunk(quint32 name) {
    QByteArray chunk = nodeHeader(elementEndType);
    put32(chunk, XmlAttribute::noIndex);
    put32(chunk, name);
    return finished(chunk);
}

// Leaves m_body untouched, so more chunks can be added and the document taken again.
QByteArray BinaryXmlWriter::document() const {
    return finished(chunkHeader(documentType, 8) + m_body);
}
