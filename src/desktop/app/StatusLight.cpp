/*
 * Paints a round lamp whose colour follows the state last set; a change of state schedules the
 * repaint that shows it.
 */
#include "desktop/app/StatusLight.h"

#include <QPainter>

namespace {

constexpr int PanelWidth = 50;
constexpr int LampDiameter = 11;

} // namespace

TStatusLight::TStatusLight(QWidget* parent) : QWidget(parent) {
    setFixedWidth(PanelWidth);
}

void TStatusLight::SetState(TLightState state) {
    state_ = state;
    update();
}

QSize TStatusLight::sizeHint() const {
    return {PanelWidth, LampDiameter + 4};
}

void TStatusLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor lamp = state_ == TLightState::Free ? QColor(40, 170, 60) : QColor(215, 40, 40);
    // The bright centre lies two pixels up and left of the middle, which makes the lamp look
    // domed.
    QRadialGradient shine(QPointF(width() / 2.0 - 2, height() / 2.0 - 2), LampDiameter);
    shine.setColorAt(0, lamp.lighter(160));
    shine.setColorAt(1, lamp.darker(110));
    painter.setPen(QPen(lamp.darker(160), 1));
    painter.setBrush(shine);
    // Centred in the widget: at the fixed width of 50 the lamp starts at 19.5.
    painter.drawEllipse(QRectF((width() - LampDiameter) / 2.0, (height() - LampDiameter) / 2.0,
                               LampDiameter, LampDiameter));
}
