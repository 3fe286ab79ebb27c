#include <QTest>
class TEmpty : public QObject { Q_OBJECT };
QTEST_MAIN(TEmpty)
#include "messagebox_test.moc"
