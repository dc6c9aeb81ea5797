#pragma once

#include <QStringList>
#include <memory>

#include "core/diagnostic_log.h"

// Installs itself as the diagnostic log's sink for the lifetime of the returned handle and
// collects the texts written meanwhile.
class MemoryLogSink final : public LogSink {
public:
    struct Texts {
        QStringList lines;
    };

    explicit MemoryLogSink(std::shared_ptr<Texts> texts) : m_texts(std::move(texts)) {}
    void write(const LogEntry& entry) override { m_texts->lines.append(entry.text); }

private:
    std::shared_ptr<Texts> m_texts;
};

class CapturedLog {
public:
    CapturedLog() : m_texts(std::make_shared<MemoryLogSink::Texts>()) {
        DiagnosticLog::setSink(std::make_unique<MemoryLogSink>(m_texts));
    }
    ~CapturedLog() { DiagnosticLog::setSink(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const QStringList& lines() const { return m_texts->lines; }

private:
    std::shared_ptr<MemoryLogSink::Texts> m_texts;
};
