/*
 * Runs a goods import in two pages of one dialog, from picking a spreadsheet to reading the log.
 * OpenFile(), SetMapping() and ImportClick() change m_state and then call render(), which copies
 * that state into the widgets. OpenFile() loads the sheet and proposes a mapping, SetMapping()
 * corrects it field by field, and ImportClick() hands sheet, mapping and operator to
 * goods::runImport(), which calls back into saveRow() for the server call. A file has to be opened
 * before a field can be mapped, since until then 无 is the sole header.
 */
#include "backoffice/goods/p_M_Input_new.h"
#include "core/net/BusyCursor.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TF_M_Input_new::TF_M_Input_new(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_Input_new"));
    setWindowTitle(QStringLiteral("导入产品信息"));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setLayout(ui::column({PageControl1}));

    auto *choose = new QWidget;
    QLabel *step1 = ui::label(nullptr, QStringLiteral("第一步：选择要导入的Excel文件"));
    QLabel *fileCaption = ui::label(nullptr, QStringLiteral("请选择文件："));
    Edit_File = ui::lineEdit(nullptr, "Edit_File", ui::kNotSaved);
    Edit_File->setReadOnly(true);
    // This dialog's buttons stay as Qt makes them in a dialog: Enter
    // presses the focused one (no box of it runs anything on Enter).
    Button_File = ui::defaultButton(nullptr, "Button_File", QStringLiteral("..."));
    QLabel *step2 = ui::label(nullptr, QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"));
    // The nine rows stand for the nine entries of State::mapping; a longer or shorter field list
    // has to change both.
    AdvStringGrid2 = new QTableWidget(9, 2);
    AdvStringGrid2->setObjectName(QStringLiteral("AdvStringGrid2"));
    AdvStringGrid2->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    AdvStringGrid2->horizontalHeader()->setStretchLastSection(true);
    const QStringList fields = goods::importFieldNames();
    for (int r = 0; r < fields.size(); ++r) {
        auto *item = new QTableWidgetItem(fields[r]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        AdvStringGrid2->setItem(r, 0, item);
        QComboBox *box = ui::compactComboBox(nullptr, QByteArray("Mapping" + QByteArray::number(r)).constData());
        AdvStringGrid2->setCellWidget(r, 1, box);
        m_boxes << box;
        // activated comes from the user's choice alone, so the setCurrentIndex() in render() does
        // not lead back into SetMapping().
        connect(box, &QComboBox::activated, this, [this, r](int i) { SetMapping(r, i); });
    }
    Button_Import = ui::defaultButton(nullptr, "Button_Import", QStringLiteral("导入"));
    Button_Exit = ui::defaultButton(nullptr, "Button_Exit", QStringLiteral("退出"));
    choose->setLayout(ui::column({step1, ui::row({fileCaption, ui::stretched(Edit_File), Button_File}), step2,
                                  ui::stretched(AdvStringGrid2), ui::row({ui::stretch(), Button_Import, Button_Exit})}));
    PageControl1->addWidget(choose);

    auto *done = new QWidget;
    QLabel *step3 = ui::label(nullptr, QStringLiteral("第三步：导入完成"));
    QLabel *report = ui::label(nullptr, QStringLiteral("导入信息"));
    Memo1 = ui::plainTextEdit(nullptr, "Memo1", ui::kNotSaved);
    Memo1->setReadOnly(true);
    Button_Finish = ui::defaultButton(nullptr, "Button_Finish", QStringLiteral("完成"));
    done->setLayout(ui::column({step3, report, ui::stretched(Memo1), ui::stretched(Button_Finish, 0, Qt::AlignRight)}));
    PageControl1->addWidget(done);

    connect(Button_File, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls *.xlsx)"));
        if (!path.isEmpty())
            OpenFile(path);
    });
    connect(Button_Import, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Finishing closes with reject(), as leaving does, so the dialog's result does not tell a
    // caller whether an import ran.
    connect(Button_Finish, &QPushButton::clicked, this, &QDialog::reject);
    render();
}

void TF_M_Input_new::OpenFile(const QString &path)
{
    m_state.path = path;
    QString error;
    if (!xls::readFirstSheet(path, &m_sheet, &error)) {
        m_state.importEnabled = false;
        // Back to the one entry 无 with every field on 0, so that no index into an earlier file's
        // headers outlives them.
        m_state.headers = {QStringLiteral("无")};
        m_state.mapping.fill(0);
        render();
        msg::error(QStringLiteral("打开EXCEL失败,错误信息:") + error);
        return;
    }
    m_state.headers = goods::sheetHeaders(m_sheet);
    m_state.mapping = goods::autoMapping(m_state.headers);
    render();
}

// Ignores a field or header index out of range. SetMapping(3, 2) makes the fourth field take the
// second sheet column, as index 0 is 无.
void TF_M_Input_new::SetMapping(int field, int headerIndex)
{
    if (field < 0 || field >= m_state.mapping.size() || headerIndex < 0 || headerIndex >= m_state.headers.size())
        return;
    m_state.mapping[field] = headerIndex;
    render();
}

goods::CallResult TF_M_Input_new::saveRow(const Packet &p)
{
    goods::CallResult r;
    CallOptions quiet;
    quiet.quiet = true;
    // The call gets a pointer into r, so r has to be declared before it and outlive it.
    quiet.unshown = &r.reason;
    // One row's item, kept by its number: the import run again repeats it.
    const QString id = p.rows.value(0).value(p.fieldIndex(QStringLiteral("Goods_ID"))).toString();
    const Saving saving(QStringLiteral("商品%1导入").arg(id));
    r.ok = CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Goods(res, p); }, quiet);
    return r;
}

void TF_M_Input_new::ImportClick()
{
    // Without a column for the goods number nothing is sent; 0 stands for 无.
    if (m_state.mapping.value(goods::ImId) <= 0) {
        msg::info(QStringLiteral("请选产品编码对应字段！"));
        return;
    }
    const goods::Operator op{Chain_ID, Chain_Name, U_Name};
    {
        // The inner block ends the busy cursor before the log page is shown.
        BusyCursor busy;
        m_state.log = goods::runImport(m_sheet, m_state.mapping, op, [this](const Packet &p) { return saveRow(p); });
    }
    m_state.page = 1;
    render();
}

void TF_M_Input_new::render()
{
    Edit_File->setText(m_state.path);
    for (int f = 0; f < m_boxes.size(); ++f) {
        QComboBox *box = m_boxes[f];
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The box is refilled when the headers differ and otherwise left alone; a refill drops the
        // selection, which is why the index is set again afterwards.
        if (items != m_state.headers) {
            box->clear();
            box->addItems(m_state.headers);
        }
        box->setCurrentIndex(m_state.mapping.value(f));
    }
    Button_Import->setEnabled(m_state.importEnabled);
    PageControl1->setCurrentIndex(m_state.page);
    const QString log = m_state.log.join(QLatin1Char('\n'));
    // Setting the same text again would throw the log's cursor and scroll position back to the
    // start.
    if (Memo1->toPlainText() != log)
        Memo1->setPlainText(log);
}
