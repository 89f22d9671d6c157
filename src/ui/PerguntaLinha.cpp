/*
 * Asks the user for a 1-based line number in a modal integer dialog, or hands back a queued test
 * answer without showing it.
 */
#include "PerguntaLinha.h"

#include <QInputDialog>

#include <deque>

namespace {

std::deque<std::optional<int>> g_answers;

} // namespace

namespace PerguntaLinha {

std::optional<int> pede(QWidget *parent, int atual, int maximo)
{
    if (!g_answers.empty()) {
        const std::optional<int> answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    // A queued answer is returned even when maximo is below 1.
    if (maximo < 1)
        return std::nullopt;
    bool ok = false;
    // The proposed line is clamped into 1 to maximo, so a current line of 0 starts at 1.
    const int linha = QInputDialog::getInt(parent, QStringLiteral("Ir para a linha"),
                                           QStringLiteral("Linha (1 a %1):").arg(maximo), qBound(1, atual, maximo),
                                           1, maximo, 1, &ok);
    return ok ? std::optional<int>(linha) : std::nullopt;
}

void setNextAnswer(std::optional<int> answer)
{
    g_answers.push_back(answer);
}

void resetForTests()
{
    g_answers.clear();
}

} // namespace PerguntaLinha
