#pragma once
// The status light of the main window's status bar: a small round lamp, green while the
// program is free, red while it is busy with a download.

#include <QWidget>

enum class TLightState { Free, Busy };

class TStatusLight : public QWidget {
  public:
    explicit TStatusLight(QWidget* parent = nullptr);

    TLightState State() const { return state_; }
    void SetState(TLightState state);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TLightState state_ = TLightState::Free;
};
