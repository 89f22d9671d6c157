#pragma once

#include <optional>

class QWidget;

// Asks for a line number (Ctrl+G), with a hook so that tests answer it without showing it.
namespace PerguntaLinha {

// A number from 1 to maximo, or nothing when the user cancelled.
std::optional<int> pede(QWidget *parent, int atual, int maximo);

// Tests: the next question is answered at once (nullopt: cancelled). Answers queue up.
void setNextAnswer(std::optional<int> answer);
void resetForTests();

} // namespace PerguntaLinha
