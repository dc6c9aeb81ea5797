#pragma once

#include <QWidget>

#include "core/icon.h"

// An icon and a title heading a section of a page body.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(Icon icon, const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};
