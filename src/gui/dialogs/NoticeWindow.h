#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv {

// x_Mensagens: one notice in Portuguese, English and Spanish at once, each beside its flag.
class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    explicit NoticeWindow(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& portuguese, const QString& english,
                  const QString& spanish);

    QLabel* infoBr() const { return m_infoBr; }
    QLabel* infoEn() const { return m_infoEn; }
    QLabel* infoES() const { return m_infoES; }

private:
    QLabel* m_infoBr;
    QLabel* m_infoEn;
    QLabel* m_infoES;
    QPushButton* m_ok;
};

}  // namespace qv
