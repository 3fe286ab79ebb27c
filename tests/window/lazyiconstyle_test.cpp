// The style that makes the extension buttons' icons on first use: what is
// drawn is the base style's own icon, and the menu bar's overflow button
// still gets it.

#include "app/lazyiconstyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <memory>

class TLazyIconStyleTest : public QObject {
  Q_OBJECT

private slots:
  void DrawsTheBaseStylesIcons() {
    TLazyIconStyle style;
    // A fresh base style of the same name, made by the factory, is the reference the lazy icons
    // are compared with. The unique_ptr deletes it, since the factory hands over the object.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->name()));
    // The two extension icons and one other icon are each compared pixel for pixel.
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_ArrowBack}) {
      const QIcon lazy = style.standardIcon(which);
      const QIcon real = plain->standardIcon(which);
      QVERIFY(!lazy.isNull());
      // At 8, 16 and 32 pixels, and in the disabled mode too, size and image must equal the base
      // style's.
      for (const int side : {8, 16, 32}) {
        const QSize size(side, side);
        QVERIFY(!real.pixmap(size).isNull());
        QCOMPARE(lazy.actualSize(size), real.actualSize(size));
        QCOMPARE(lazy.pixmap(size).toImage(), real.pixmap(size).toImage());
        QCOMPARE(lazy.pixmap(size, QIcon::Disabled).toImage(),
                 real.pixmap(size, QIcon::Disabled).toImage());
      }
    }
  }

  void OverflowingMenuBarShowsTheIcon() {
    auto *style = new TLazyIconStyle;
    // QApplication::setStyle takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(style);
    std::unique_ptr<QStyle> plain(QStyleFactory::create(style->baseStyle()->name()));
    QMenuBar bar;
    // Twenty menus in a 200-pixel bar cannot all fit, which makes the bar show its overflow
    // button.
    for (int i = 0; i < 20; ++i)
      bar.addMenu(QString("Menu number %1").arg(i));
    bar.resize(200, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QToolButton *extension = nullptr;
    // The last visible tool button found among the bar's children is taken as the overflow button.
    for (QToolButton *button : bar.findChildren<QToolButton *>())
      if (button->isVisible())
        extension = button;
    QVERIFY(extension);
    const QSize size(16, 16);
    // The overflow button's 16-pixel icon must be the base style's horizontal extension icon.
    QCOMPARE(
        extension->icon().pixmap(size).toImage(),
        plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size).toImage());
  }
};

QTEST_MAIN(TLazyIconStyleTest)
#include "lazyiconstyle_test.moc"
