#pragma once
// What the Flash window and the find browser share: a borderless tool
// window at its rectangle, filled by one web view, that starts its page at
// its first showing.
#include <QWidget>

namespace vcl {
class TWebView;
}

class TFrmWebWindow : public QWidget {
  Q_OBJECT
 public:
  // Name and ViewName are the window's and the view's object names; Flags
  // add to the borderless tool window's.
  TFrmWebWindow(const char* Name, const char* ViewName, Qt::WindowFlags Flags, int Left, int Top, int Width,
                int Height);

 protected:
  vcl::TWebView* WebView() const { return view_; }
  // Runs at the first showing only.
  virtual void FirstShown() = 0;
  void showEvent(QShowEvent* Event) override;

 private:
  vcl::TWebView* view_;
  bool shown_ = false;
};
