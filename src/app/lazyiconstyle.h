#pragma once
// The application's style with the icons of the tool bars' extension buttons
// made on first use. The menu bar asks for one when it is built, and making
// it loads every image-format plugin (and Qt Svg with them), although the
// button shows only when the menu bar overflows.

#include <QProxyStyle>

class TLazyIconStyle : public QProxyStyle {
public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                     const QWidget *widget = nullptr) const override;
};
