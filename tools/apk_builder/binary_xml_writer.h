#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Writes Android binary XML documents: the compiled form of AndroidManifest.xml. Used to build
// the development agent APK and, chunk by chunk, to craft damaged manifests in tests.
enum class StringEncoding { utf8, utf16 };

struct XmlAttribute {
    static constexpr quint32 noIndex = 0xFFFFFFFF;
    static constexpr quint8 stringType = 3;
    static constexpr quint8 intType = 0x10;

    quint32 name = noIndex;
    quint32 rawValue = noIndex;  // pool index of the value as written, or none
    quint8 dataType = stringType;
    quint32 data = noIndex;  // for a string: its pool index
    quint32 ns = noIndex;    // pool index of the namespace URI, or none

    // A string value given both as raw text and as typed value, the way aapt writes it.
    static XmlAttribute string(quint32 name, quint32 value, quint32 ns = noIndex) {
        return {name, value, stringType, value, ns};
    }
};

class BinaryXmlWriter {
public:
    // Lengths take the long two-unit form automatically when a string needs it.
    static QByteArray stringPoolChunk(const QStringList& strings, StringEncoding encoding);
    static QByteArray namespaceStartChunk(quint32 prefix, quint32 uri);
    static QByteArray elementStartChunk(quint32 name, const QList<XmlAttribute>& attributes,
                                        quint16 attributeSize = 20);
    static QByteArray elementEndChunk(quint32 name);

    void addChunk(const QByteArray& chunk) { m_body += chunk; }
    void addStringPool(const QStringList& strings, StringEncoding encoding) {
        addChunk(stringPoolChunk(strings, encoding));
    }
    void addElementStart(quint32 name, const QList<XmlAttribute>& attributes) {
        addChunk(elementStartChunk(name, attributes));
    }
    void addElementEnd(quint32 name) { addChunk(elementEndChunk(name)); }

    // The document chunk around everything added so far.
    QByteArray document() const;

private:
    QByteArray m_body;
};
