<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>kavro::app::DocumentTabs</name>
    <message>
        <source>Save changes to %1?</source>
        <translation>Сохранить изменения в %1 ?</translation>
    </message>
</context>
<context>
    <name>kavro::app::MainWindow</name>
    <message>
        <source>Text %1 Not found!</source>
        <translation>Текст %1 не найден!</translation>
    </message>
    <message>
        <source>Please input line number</source>
        <translation>Введите номер строки</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>kavro::app::CommandLine</name>
    <message>
        <source>Cannot open &apos;%1&apos;: %2</source>
        <translation>Не удаётся открыть &apos;%1&apos;: %2</translation>
    </message>
</context>
</TS>
