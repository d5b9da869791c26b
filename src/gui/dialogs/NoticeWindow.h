#pragma once

#include <QDialog>
#include <array>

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
    // A flag and its text, with their designed places (twips).
    struct Row {
        QLabel* flag;
        int flagTop;
        QLabel* info;
        int top;
        int height;
    };
    void fitTexts();

    std::array<Row, 3> m_rows{};
    QLabel* m_infoBr;
    QLabel* m_infoEn;
    QLabel* m_infoES;
    QPushButton* m_ok;
};

}  // namespace qv
