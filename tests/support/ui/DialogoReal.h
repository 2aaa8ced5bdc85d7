#pragma once
// Answers the real file dialog a screen opens, as a person would: looks at what it lists once
// the folder is read, then types a choice into it and confirms, or cancels.
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>

namespace velt::test {

// The files (not folders) the dialog lists in the folder it shows, sorted.
inline QStringList arquivosListados(QFileDialog* d) {
    QStringList nomes;
    auto* lista = d->findChild<QListView*>("listView");
    auto* modelo = d->findChild<QFileSystemModel*>();
    if (!lista || !modelo) return nomes;
    const QModelIndex raiz = lista->rootIndex();
    QAbstractItemModel* m = lista->model();
    for (int i = 0; i < m->rowCount(raiz); ++i) {
        const QModelIndex ix = m->index(i, 0, raiz);
        if (!QFileInfo(d->directory().filePath(ix.data().toString())).isDir()) nomes << ix.data().toString();
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

struct DialogoVisto {
    bool aberto = false;
    QString titulo;
    QString pastaInicial;  // where it opened
    QString pasta;         // where it was when answered
    QStringList arquivos;
    QStringList filtros;
    QFileDialog::AcceptMode aceite = QFileDialog::AcceptOpen;
    QFileDialog::FileMode modo = QFileDialog::AnyFile;
    QString botaoCancelar;
};

class RespondeDialogo : public QObject {
public:
    // `esperados`: how many files the folder should list (the wait ends sooner once it does);
    // `escolha`: what is typed in the file name field, empty to cancel; `vaiPara`: a folder the
    // person moves to first (empty: looks where the dialog opened).
    RespondeDialogo(int esperados, QString escolha, QString vaiPara = QString())
        : esperados_(esperados), escolha_(std::move(escolha)), vaiPara_(std::move(vaiPara)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || visto.aberto) return;
            timer_.stop();
            visto.aberto = true;
            visto.pastaInicial = d->directory().absolutePath();
            if (!vaiPara_.isEmpty()) d->setDirectory(vaiPara_);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 5000 && arquivosListados(d).size() < esperados_) QTest::qWait(20);
            QTest::qWait(100);  // anything more it would list
            visto.titulo = d->windowTitle();
            visto.pasta = d->directory().absolutePath();
            visto.arquivos = arquivosListados(d);
            visto.filtros = d->nameFilters();
            visto.aceite = d->acceptMode();
            visto.modo = d->fileMode();
            if (auto* caixa = d->findChild<QDialogButtonBox*>())
                if (QPushButton* b = caixa->button(QDialogButtonBox::Cancel)) visto.botaoCancelar = b->text();
            if (escolha_.isEmpty()) {
                d->reject();
                return;
            }
            // Typed as a person would: the folder moved to, the name in the file name field.
            const QFileInfo escolha(escolha_);
            auto* nome = d->findChild<QLineEdit*>("fileNameEdit");
            if (d->fileMode() == QFileDialog::Directory) {
                d->setDirectory(escolha.absoluteFilePath());
                if (nome) nome->clear();
            } else {
                d->setDirectory(escolha.absolutePath());
                if (nome) nome->setText(escolha.fileName());
            }
            static_cast<QDialog*>(d)->accept();  // as the Open button does
            if (d->isVisible()) d->reject();     // refused: the test sees nothing chosen
        });
        timer_.start(20);
    }
    DialogoVisto visto;

private:
    int esperados_;
    QString escolha_;
    QString vaiPara_;
    QTimer timer_;
};

}  // namespace velt::test
