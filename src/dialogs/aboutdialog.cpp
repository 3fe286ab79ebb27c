/*
 * Builds a fixed-size modal about dialog from a column of centred labels and one OK button, and
 * shows it with ShowAbout.
 */
#include "dialogs/aboutdialog.h"

#include "dialogs/styleform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A pixelSize of 0 or less keeps the label's default font; once added, the label belongs to the
// dialog the layout is installed on.
QLabel *AddLine(QVBoxLayout *layout, const QString &text, int pixelSize) {
  auto *label = new QLabel(text);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  if (pixelSize > 0) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
  }
  layout->addWidget(label);
  return label;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle("About");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  QLabel *heading = AddLine(layout, title, 0);
  heading->setObjectName("lblTitle");
  layout->addSpacing(16);
  AddLine(layout, "Client for internet chess servers (FICS family).", 0);
  AddLine(layout, "Ostrel or any other UCI engine plays on the server", 0);
  layout->addSpacing(8);
  AddLine(layout, "Free software under the GNU General Public License, version 3 or later", 0);
  layout->addSpacing(24);
  AddLine(layout, "Pieces: Colin M.L. Burnett (cburnett), GNU GPL version 2 or later", 12);
  AddLine(layout, "Fonts: IBM Plex Mono and Space Mono, SIL Open Font License", 12);
  AddLine(layout, "Timeseal: the lag-free clock protocol of the FICS family of servers", 12);
  AddLine(layout, "Timeseal v1 and v2 written anew for Ostrel ICS from the protocol", 12);
  layout->addSpacing(24);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText("OK");
  ok->setDefault(true);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // The dialog takes the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  StyleForm(this);
  // Set after StyleForm, so this bold 19-pixel font is the last one applied to the heading.
  QFont titleFont = heading->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(19);
  heading->setFont(titleFont);
}

void ShowAbout(QWidget *parent, const QString &title) {
  // Lives on the stack; exec blocks until the dialog closes.
  TAboutDlg dialog(parent, title);
  dialog.exec();
}
