// A window's design as data: the window's own row (caption, place, size)
// and its controls in creation order. TForm builds the widgets from it, so
// the creation order here is also the stacking order on the screen.
#pragma once

#include <span>

enum class TColor { clWindowText, clRed, clBlue, clBtnFace };

enum class TControlKind { Label, Edit, RadioButton, BitBtn, Image, ProgressBar, Timer, GroupBox, CheckBox };

// The stock glyph of a bitmap button and its role as default button.
enum class TBitBtnKind { bkCustom, bkOK, bkAbort };

// Font height as the form library counts it: negative is the character
// height in pixels without internal leading, positive is the full cell height.
// Zero means "the parent's font".
struct TControlDesign {
    TControlKind Kind;
    const char *Name;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    const char *Caption = ""; // UTF-8
    int FontHeight = 0;
    TColor FontColor = TColor::clWindowText;
    int TabOrder = -1;            // -1: not in the tab order
    const char *Parent = nullptr; // name of the group box holding it, if any
    bool WordWrap = false;        // labels
    TBitBtnKind BitKind = TBitBtnKind::bkCustom;
    const char *Picture = nullptr; // resource path of a JPEG picture
    bool Stretch = false;          // pictures
    int Max = 100;                 // progress bar
    int Position = 0;              // progress bar
    bool Visible = true;
    const char *FocusControl = nullptr; // labels: the control the label names, for screen readers
    const char *Unit = nullptr;         // labels: the label of the unit this number stands before
};

struct TFormDesign {
    const char *Name;
    const char *Caption;
    int Left, Top, Width, Height;
    std::span<const TControlDesign> Controls;
};
