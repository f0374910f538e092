// The window's side of the localisation: filling the language list at start-up, writing the
// current language into the controls and switching language from UIComboBox.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "main_form.h"
#include "text_fit.h"
#include "ui_main_form.h"

namespace korvel2 {

namespace {

// Localised controls carry the number of their text in this property (0 or none: fixed).
constexpr const char* kTextNumberProperty = "textNumber";
// A drop-down list with text number N holds the eight texts N..N+7 as its items.
constexpr int kListItemCount = 8;

QString toQString(const std::string& text) {
  return QString::fromStdString(text);
}

void setFontFace(QWidget& control, const QString& face) {
  QFont font = control.font();
  font.setFamilies({face});
  control.setFont(font);
}

template <typename Kind>
bool isExactly(const QWidget& control) {
  return control.metaObject() == &Kind::staticMetaObject;
}

// Qt hands a parent's font on to its children. A language's face is meant for the localised
// controls alone, so every other control that shows text keeps the face it was laid out with,
// also when it sits in a localised group box or page.
void keepFixedCaptionsInTheirFace(const QWidget& window) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const bool showsText = qobject_cast<QAbstractButton*>(control) ||
                           qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control) ||
                           qobject_cast<QComboBox*>(control);
    if (showsText && control->property(kTextNumberProperty).toInt() == 0) {
      control->setFont(control->font());
    }
  }
}

}  // namespace

void TMainForm::startLocalisation() {
  keepFixedCaptionsInTheirFace(*this);
  if (!m_localisation.languageFileExists()) {
    m_localisation.WriteDefaultLanguageFile();
  }
  m_localisation.BuildDefaultTextList();
  m_localisation.ReadLanguageNames();
  {
    const QSignalBlocker quiet(m_ui->UIComboBox);
    m_ui->UIComboBox->clear();
    for (const std::string& name : m_localisation.LanguageNames()) {
      m_ui->UIComboBox->addItem(toQString(name));
    }
    m_localisation.setCurrentLanguage(m_localisation.ReadLanguageSetting());
    m_ui->UIComboBox->setCurrentIndex(m_localisation.CurrentLanguage());
  }
  m_localisation.LoadLanguage(m_localisation.CurrentLanguage());
  m_textFit = std::make_unique<TextFit>(*this, *m_ui->PCMain);
  ApplyLanguage();
}

void TMainForm::ApplyLanguage() {
  const QString face = toQString(m_localisation.LanguageFont());
  QTabWidget& pages = *m_ui->PCMain;
  // Only the eight kinds of localised control take texts, matched on their exact class: a
  // subclass (the arrow buttons, say) never does, whatever its text number.
  for (QWidget* control : findChildren<QWidget*>()) {
    const int number = control->property(kTextNumberProperty).toInt();
    if (number == 0) {
      continue;
    }
    const QString text = toQString(m_localisation.LocalisedText(number));
    if (const int page = pages.indexOf(control); page >= 0) {
      pages.setTabText(page, text);
      setFontFace(*control, face);
    } else if (isExactly<QComboBox>(*control)) {
      auto& list = static_cast<QComboBox&>(*control);
      setFontFace(list, face);
      // Refilling the list keeps its selection and does not count as the user's choice.
      const QSignalBlocker quiet(list);
      const int selected = list.currentIndex();
      list.clear();
      for (int item = 0; item < kListItemCount; ++item) {
        list.addItem(toQString(m_localisation.LocalisedText(number + item)));
      }
      list.setCurrentIndex(selected);
    } else if (isExactly<QPushButton>(*control) || isExactly<QRadioButton>(*control) ||
               isExactly<QCheckBox>(*control)) {
      static_cast<QAbstractButton&>(*control).setText(text);
      setFontFace(*control, face);
    } else if (isExactly<QGroupBox>(*control)) {
      static_cast<QGroupBox&>(*control).setTitle(text);
      setFontFace(*control, face);
    } else if (isExactly<QLabel>(*control)) {
      auto& label = static_cast<QLabel&>(*control);
      label.setTextFormat(Qt::PlainText);  // a language file's text is never markup
      label.setText(text);
      setFontFace(label, face);
    }
  }
  if (Connected()) {
    setLinkButtonCaption(kTextDisConnect);
  }
  fitControlsToLanguage();
}

void TMainForm::fitControlsToLanguage() {
  if (!m_textFit) {
    return;
  }
  // English has the layout as made; another language's longer texts get the room they need.
  m_textFit->restore();
  const std::vector<std::string>& names = m_localisation.LanguageNames();
  const int current = m_localisation.CurrentLanguage();
  const bool english = current < 0 || current >= static_cast<int>(names.size()) ||
                       names[static_cast<std::size_t>(current)] == "English";
  if (!english) {
    QTabWidget& pages = *m_ui->PCMain;
    m_textFit->growToText([&pages](const QWidget& control) {
      return control.property(kTextNumberProperty).toInt() != 0 && pages.indexOf(&control) < 0;
    });
  }
}

void TMainForm::UIComboBoxChange(int index) {
  if (index == m_localisation.CurrentLanguage()) {
    return;
  }
  m_localisation.setCurrentLanguage(index);
  m_localisation.LoadLanguage(index);
  ApplyLanguage();
  m_localisation.SaveLanguageSetting();
}

}  // namespace korvel2
