/*
 * Builds the manifest as a string pool followed by nested start and end chunks, which
 * BinaryXmlWriter gathers and wraps into one document. Chunks carry no text of their own, only
 * pool indices, so the two parameters reach the result solely through the pool. Each element
 * opened here is closed in reverse order.
 */
#include "agent_manifest.h"

#include "binary_xml_writer.h"

QByteArray agentManifest(const QString& packageName, const QString& receiverClass) {
    // Each enumerator is the position of its text in the list below, counted from 0: packageValue
    // is 4, where packageName stands. Adding or moving an entry in one without the other makes
    // later chunks point at the wrong text.
    enum Index : quint32 {
        androidPrefix,
        androidUri,
        manifest,
        package,
        packageValue,
        application,
        receiver,
        name,
        receiverValue,
        permission,
        bindDeviceAdmin,
        intentFilter,
        action,
        adminEnabled,
    };
    const QStringList strings = {
        QStringLiteral("android"),
        QStringLiteral("http://schemas.android.com/apk/res/android"),
        QStringLiteral("manifest"),
        QStringLiteral("package"),
        packageName,
        QStringLiteral("application"),
        QStringLiteral("receiver"),
        QStringLiteral("name"),
        receiverClass,
        QStringLiteral("permission"),
        QStringLiteral("android.permission.BIND_DEVICE_ADMIN"),
        QStringLiteral("intent-filter"),
        QStringLiteral("action"),
        QStringLiteral("android.app.action.DEVICE_ADMIN_ENABLED"),
    };
    BinaryXmlWriter writer;
    writer.addStringPool(strings, StringEncoding::utf16);
    writer.addChunk(BinaryXmlWriter::namespaceStartChunk(androidPrefix, androidUri));
    writer.addElementStart(manifest, {XmlAttribute::string(package, packageValue)});
    writer.addElementStart(application, {});
    // These attributes carry the namespace URI's index, while package on the manifest element has
    // none.
    writer.addElementStart(receiver,
                           {XmlAttribute::string(name, receiverValue, androidUri),
                            XmlAttribute::string(permission, bindDeviceAdmin, androidUri)});
    writer.addElementStart(intentFilter, {});
    writer.addElementStart(action, {XmlAttribute::string(name, adminEnabled, androidUri)});
    writer.addElementEnd(action);
    writer.addElementEnd(intentFilter);
    writer.addElementEnd(receiver);
    writer.addElementEnd(application);
    writer.addElementEnd(manifest);
    return writer.document();
}
