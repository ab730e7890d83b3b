#pragma once
// CAboutDlg: the about box of the main program, shown modally by the
// application's About command. Its title and texts are the texts of the
// selected language: title 620, program name 621 (control 1000), program
// description 622 (1001), the maker's notice 623 (1002), 624 (1003), the
// version 625 (1004), the legal warning 4912 (1015) and the OK button 1440
// (1). Controls carry their ids as object names.
//
// User-interface thread only.

#include <QDialog>

class CAboutDlg : public QDialog
{
public:
    static constexpr int IDD = 300;
    static constexpr unsigned int IDS_TITLE = 620;

    // One control of the box and the text it shows.
    struct Item
    {
        int nControl;
        unsigned int nText;
    };
    static constexpr Item ITEMS[] = {{1000, 621}, {1001, 622},  {1002, 623}, {1003, 624},
                                     {1004, 625}, {1015, 4912}, {1, 1440}};

    explicit CAboutDlg(QWidget* pParent = nullptr);
};
