/*
 * Keeps an error's text in two forms and reads text back from caught exceptions.
 */
#include "core/app_error.h"

// m_utf8 is built from m_text, so m_text must stay declared first.
AppError::AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

QString errorText(const std::exception& error) {
    if (const auto* appError = dynamic_cast<const AppError*>(&error)) return appError->text();
    return QString::fromUtf8(error.what());
}
