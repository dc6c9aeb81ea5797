#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error whose text is what the technician is shown; what() gives the same text in UTF-8.
class AppError : public std::exception {
public:
    explicit AppError(QString text);

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The text of any caught error: an AppError's own text, else what() read as UTF-8.
QString errorText(const std::exception& error);
