// The yardstick for the program's start-up: a minimal Qt Widgets program that draws the first
// screen's essentials at the same size and place: the page colour, a heading and one filled
// brand button with its label, both in Outfit.
#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class FilledButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    QSize sizeHint() const override { return {200, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3D8A5A));
        painter.drawRoundedRect(rect(), 12, 12);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QFont outfit(int pixelSize) {
    QFont font(QStringLiteral("Outfit"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(OUTFIT_FONT));

    QWidget window;
    window.setWindowTitle(QStringLiteral("startup baseline"));
    QPalette page = window.palette();
    page.setColor(QPalette::Window, QColor(0xF5F4F1));
    window.setPalette(page);
    window.setAutoFillBackground(true);

    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 24, 20, 20);
    auto* heading = new QLabel(QStringLiteral("Before You Begin"), &window);
    heading->setFont(outfit(20));
    column->addWidget(heading);
    column->addStretch();
    auto* button = new FilledButton(&window);
    button->setText(QStringLiteral("Continue to Device Selection"));
    button->setFont(outfit(14));
    column->addWidget(button);

    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return QApplication::exec();
}
