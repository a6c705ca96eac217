#pragma once
// The library-management page: the picture library as thumbnails, the saved
// libraries and the details of the selected picture.

#include <QWidget>

namespace mtv {

class LibMgtPage : public QWidget {
    Q_OBJECT
public:
    explicit LibMgtPage(QWidget *parent = nullptr);
};

} // namespace mtv
