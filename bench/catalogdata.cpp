/*
 * Builds the price-catalog databases for the benchmarks, the same rows for the same item count on
 * every run. planCatalog lays out every row in memory, fillCatalog writes those rows in one
 * transaction and then checks them with holdsCatalog, and ensureCatalog hands building and
 * checking to DataGenerator::ensureDatabase. Planning runs planSide twice, for works under WorksId
 * and then for materials under MaterialsId. spreadItems then divides the item count among the
 * planned sections, and addItems names and prices each section's items. One counter hands out the
 * ids in that order, so groups and sections take ids 4 to SectionRows and the items follow; one
 * Rng seeded from Seed and the item count drives every random choice.
 */
#include "catalogdata.h"

#include "datagenerator.h"

#include "estimate/contentline.h"
#include "money/money.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using DataGenerator::Rng;

// Changes whenever the generated data changes, so an old cached database is rebuilt.
const auto GeneratorVersion = u"catalog-2";

// Added to the item count in planCatalog, so each catalog size draws its own sequence. Changing it
// changes every catalog, so GeneratorVersion has to change with it, or old cached databases would
// be kept.
constexpr std::uint64_t Seed = 20090315;

// The rows Schema::create writes into every new catalog.
constexpr int RootId = 1;
// Parent of every group row that planSide makes from workThemes.
constexpr int WorksId = 2;
// Parent of every group row that planSide makes from materialThemes.
constexpr int MaterialsId = 3;
// Ids 1 to 3 are already taken, so planCatalog starts its id counter at FixedRows + 1.
// holdsCatalog's expected section count of SectionRows includes these rows.
constexpr int FixedRows = 3;

// Of the sections that hold items, this many are sections of works; the rest are of materials.
constexpr int WorkSections = 190;

// One kind of section. name starts both the section's name and every item name in it, and unit is
// copied into each of its items' EdIzm column.
struct Head
{
    QString name;
    QString unit;
};

// One group of sections ("Штукатурные работы") and what the names of its items are made of:
// the beginning of the name (a section of its own), a kind and a size.
struct Theme
{
    // Name of the group row that planSide writes once per theme, above all of that theme's
    // sections.
    QString group;
    std::vector<Head> heads;
    // Together with sizes and the condition list, these set how many distinct item names a section
    // can have: kinds × sizes × conditions.
    QStringList kinds;
    QStringList sizes;
};

// Twelve work themes, built once on first use. ItemSection keeps pointers to these Theme and Head
// objects, and the pointers stay valid only because this static vector is never changed after it
// is built.
const std::vector<Theme> &workThemes()
{
    static const std::vector<Theme> list = {
        {QStringLiteral("Штукатурные работы"),
         {{QStringLiteral("Штукатурка стен"), QStringLiteral("м2")},
          {QStringLiteral("Штукатурка потолков"), QStringLiteral("м2")},
          {QStringLiteral("Штукатурка откосов"), QStringLiteral("м.п.")},
          {QStringLiteral("Штукатурка колонн и пилонов"), QStringLiteral("м2")},
          {QStringLiteral("Выравнивание стен штукатуркой"), QStringLiteral("м2")},
          {QStringLiteral("Штукатурка фасадов"), QStringLiteral("м2")}},
         {QStringLiteral("гипсовая"), QStringLiteral("цементно-песчаная"), QStringLiteral("известковая"),
          QStringLiteral("декоративная"), QStringLiteral("по маякам"), QStringLiteral("по сетке"),
          QStringLiteral("механизированная"), QStringLiteral("улучшенная"), QStringLiteral("высококачественная"),
          QStringLiteral("простая")},
         {QStringLiteral("10 мм"), QStringLiteral("15 мм"), QStringLiteral("20 мм"), QStringLiteral("25 мм"),
          QStringLiteral("30 мм"), QStringLiteral("40 мм"), QStringLiteral("50 мм")}},
        {QStringLiteral("Малярные работы"),
         {{QStringLiteral("Окраска стен"), QStringLiteral("м2")},
          {QStringLiteral("Окраска потолков"), QStringLiteral("м2")},
          {QStringLiteral("Шпаклёвка стен"), QStringLiteral("м2")},
          {QStringLiteral("Шпаклёвка потолков"), QStringLiteral("м2")},
          {QStringLiteral("Грунтовка стен"), QStringLiteral("м2")},
          {QStringLiteral("Грунтовка потолков"), QStringLiteral("м2")},
          {QStringLiteral("Окраска радиаторов"), QStringLiteral("шт")},
          {QStringLiteral("Окраска металлических конструкций"), QStringLiteral("т")}},
         {QStringLiteral("водоэмульсионной краской"), QStringLiteral("акриловой краской"),
          QStringLiteral("масляной краской"), QStringLiteral("латексной краской"), QStringLiteral("силикатной краской"),
          QStringLiteral("финишной шпаклёвкой"), QStringLiteral("стартовой шпаклёвкой"), QStringLiteral("под обои"),
          QStringLiteral("под покраску"), QStringLiteral("составом глубокого проникновения")},
         {QStringLiteral("в 1 слой"), QStringLiteral("в 2 слоя"), QStringLiteral("в 3 слоя"),
          QStringLiteral("с расшивкой трещин"), QStringLiteral("по старой краске"), QStringLiteral("с подготовкой")}},
        {QStringLiteral("Облицовочные работы"),
         {{QStringLiteral("Облицовка стен плиткой"), QStringLiteral("м2")},
          {QStringLiteral("Облицовка полов плиткой"), QStringLiteral("м2")},
          {QStringLiteral("Облицовка откосов плиткой"), QStringLiteral("м.п.")},
          {QStringLiteral("Облицовка фасадов камнем"), QStringLiteral("м2")},
          {QStringLiteral("Затирка швов плитки"), QStringLiteral("м2")},
          {QStringLiteral("Укладка мозаики"), QStringLiteral("м2")}},
         {QStringLiteral("керамической"), QStringLiteral("керамогранитной"), QStringLiteral("метлахской"),
          QStringLiteral("стеклянной"), QStringLiteral("клинкерной"), QStringLiteral("из натурального камня"),
          QStringLiteral("на клей"), QStringLiteral("на раствор")},
         {QStringLiteral("200×300 мм"), QStringLiteral("300×300 мм"), QStringLiteral("300×600 мм"),
          QStringLiteral("600×600 мм"), QStringLiteral("100×100 мм"), QStringLiteral("шов 2 мм"),
          QStringLiteral("шов 5 мм")}},
        {QStringLiteral("Устройство полов"),
         {{QStringLiteral("Стяжка пола"), QStringLiteral("м2")},
          {QStringLiteral("Укладка ламината"), QStringLiteral("м2")},
          {QStringLiteral("Укладка паркета штучного"), QStringLiteral("м2")},
          {QStringLiteral("Укладка линолеума"), QStringLiteral("м2")},
          {QStringLiteral("Устройство наливного пола"), QStringLiteral("м2")},
          {QStringLiteral("Монтаж плинтуса"), QStringLiteral("м.п.")},
          {QStringLiteral("Укладка подложки"), QStringLiteral("м2")}},
         {QStringLiteral("цементно-песчаная"), QStringLiteral("полусухая"), QStringLiteral("по лагам"),
          QStringLiteral("на клей"), QStringLiteral("с проклейкой швов"), QStringLiteral("с выравниванием"),
          QStringLiteral("армированная"), QStringLiteral("по старому покрытию")},
         {QStringLiteral("20 мм"), QStringLiteral("30 мм"), QStringLiteral("40 мм"), QStringLiteral("50 мм"),
          QStringLiteral("60 мм"), QStringLiteral("80 мм"), QStringLiteral("100 мм")}},
        {QStringLiteral("Кровельные работы"),
         {{QStringLiteral("Устройство кровли из металлочерепицы"), QStringLiteral("м2")},
          {QStringLiteral("Устройство кровли из профнастила"), QStringLiteral("м2")},
          {QStringLiteral("Устройство мягкой кровли"), QStringLiteral("м2")},
          {QStringLiteral("Утепление кровли"), QStringLiteral("м2")},
          {QStringLiteral("Монтаж водостоков"), QStringLiteral("м.п.")},
          {QStringLiteral("Устройство обрешётки"), QStringLiteral("м2")},
          {QStringLiteral("Монтаж снегозадержателей"), QStringLiteral("м.п.")}},
         {QStringLiteral("с пароизоляцией"), QStringLiteral("с гидроизоляцией"),
          QStringLiteral("по деревянному основанию"), QStringLiteral("по бетонному основанию"),
          QStringLiteral("в один слой"), QStringLiteral("в два слоя"), QStringLiteral("с демонтажом старой")},
         {QStringLiteral("уклон до 15°"), QStringLiteral("уклон до 30°"), QStringLiteral("уклон до 45°"),
          QStringLiteral("высота до 10 м"), QStringLiteral("высота до 20 м")}},
        {QStringLiteral("Электромонтажные работы"),
         {{QStringLiteral("Прокладка кабеля"), QStringLiteral("м.п.")},
          {QStringLiteral("Штробление стен"), QStringLiteral("м.п.")},
          {QStringLiteral("Установка розеток"), QStringLiteral("шт")},
          {QStringLiteral("Установка выключателей"), QStringLiteral("шт")},
          {QStringLiteral("Монтаж светильников"), QStringLiteral("шт")},
          {QStringLiteral("Монтаж распределительного щита"), QStringLiteral("шт")},
          {QStringLiteral("Установка автоматов"), QStringLiteral("шт")}},
         {QStringLiteral("открытая"), QStringLiteral("скрытая"), QStringLiteral("в гофре"),
          QStringLiteral("в кабель-канале"), QStringLiteral("по бетону"), QStringLiteral("по кирпичу"),
          QStringLiteral("по гипсокартону"), QStringLiteral("накладная"), QStringLiteral("встраиваемая")},
         {QStringLiteral("сечение 1,5 мм2"), QStringLiteral("сечение 2,5 мм2"), QStringLiteral("сечение 4 мм2"),
          QStringLiteral("сечение 6 мм2"), QStringLiteral("одноместная"), QStringLiteral("двухместная"),
          QStringLiteral("до 12 модулей"), QStringLiteral("до 24 модулей")}},
        {QStringLiteral("Сантехнические работы"),
         {{QStringLiteral("Разводка труб водоснабжения"), QStringLiteral("м.п.")},
          {QStringLiteral("Разводка канализации"), QStringLiteral("м.п.")},
          {QStringLiteral("Установка смесителя"), QStringLiteral("шт")},
          {QStringLiteral("Установка унитаза"), QStringLiteral("шт")},
          {QStringLiteral("Установка ванны"), QStringLiteral("шт")},
          {QStringLiteral("Монтаж радиатора отопления"), QStringLiteral("шт")},
          {QStringLiteral("Установка счётчика воды"), QStringLiteral("шт")}},
         {QStringLiteral("полипропиленовыми трубами"), QStringLiteral("металлопластиковыми трубами"),
          QStringLiteral("медными трубами"), QStringLiteral("трубами ПВХ"), QStringLiteral("скрытая"),
          QStringLiteral("открытая"), QStringLiteral("с подключением"), QStringLiteral("с демонтажом старого")},
         {QStringLiteral("диаметр 16 мм"), QStringLiteral("диаметр 20 мм"), QStringLiteral("диаметр 25 мм"),
          QStringLiteral("диаметр 32 мм"), QStringLiteral("диаметр 50 мм"), QStringLiteral("диаметр 110 мм")}},
        {QStringLiteral("Демонтажные работы"),
         {{QStringLiteral("Демонтаж штукатурки"), QStringLiteral("м2")},
          {QStringLiteral("Демонтаж плитки"), QStringLiteral("м2")},
          {QStringLiteral("Демонтаж перегородок"), QStringLiteral("м2")},
          {QStringLiteral("Демонтаж напольного покрытия"), QStringLiteral("м2")},
          {QStringLiteral("Демонтаж окон"), QStringLiteral("шт")},
          {QStringLiteral("Демонтаж дверных блоков"), QStringLiteral("шт")},
          {QStringLiteral("Вынос строительного мусора"), QStringLiteral("т")}},
         {QStringLiteral("вручную"), QStringLiteral("перфоратором"), QStringLiteral("с сохранением"),
          QStringLiteral("без сохранения"), QStringLiteral("кирпичных"), QStringLiteral("гипсовых"),
          QStringLiteral("деревянных"), QStringLiteral("бетонных")},
         {QStringLiteral("толщина до 50 мм"), QStringLiteral("толщина до 120 мм"), QStringLiteral("толщина до 250 мм"),
          QStringLiteral("площадь до 2 м2"), QStringLiteral("площадь до 4 м2"), QStringLiteral("в мешках"),
          QStringLiteral("навалом")}},
        {QStringLiteral("Монтаж гипсокартона"),
         {{QStringLiteral("Обшивка стен гипсокартоном"), QStringLiteral("м2")},
          {QStringLiteral("Устройство перегородок из гипсокартона"), QStringLiteral("м2")},
          {QStringLiteral("Подвесной потолок из гипсокартона"), QStringLiteral("м2")},
          {QStringLiteral("Короб из гипсокартона"), QStringLiteral("м.п.")},
          {QStringLiteral("Монтаж каркаса"), QStringLiteral("м2")}},
         {QStringLiteral("в один слой"), QStringLiteral("в два слоя"), QStringLiteral("влагостойким листом"),
          QStringLiteral("огнестойким листом"), QStringLiteral("на металлическом каркасе"),
          QStringLiteral("на деревянном каркасе"), QStringLiteral("с утеплением"), QStringLiteral("со звукоизоляцией")},
         {QStringLiteral("лист 9,5 мм"), QStringLiteral("лист 12,5 мм"), QStringLiteral("профиль 50 мм"),
          QStringLiteral("профиль 75 мм"), QStringLiteral("профиль 100 мм")}},
        {QStringLiteral("Каменные работы"),
         {{QStringLiteral("Кладка стен из кирпича"), QStringLiteral("м3")},
          {QStringLiteral("Кладка перегородок из кирпича"), QStringLiteral("м2")},
          {QStringLiteral("Кладка из газобетонных блоков"), QStringLiteral("м3")},
          {QStringLiteral("Кладка из пеноблоков"), QStringLiteral("м3")},
          {QStringLiteral("Армирование кладки"), QStringLiteral("м.п.")},
          {QStringLiteral("Устройство перемычек"), QStringLiteral("шт")}},
         {QStringLiteral("керамического"), QStringLiteral("силикатного"), QStringLiteral("облицовочного"),
          QStringLiteral("на цементном растворе"), QStringLiteral("на клею"), QStringLiteral("с расшивкой швов"),
          QStringLiteral("под штукатурку")},
         {QStringLiteral("в полкирпича"), QStringLiteral("в один кирпич"), QStringLiteral("в полтора кирпича"),
          QStringLiteral("толщина 100 мм"), QStringLiteral("толщина 200 мм"), QStringLiteral("толщина 300 мм"),
          QStringLiteral("толщина 400 мм")}},
        {QStringLiteral("Бетонные работы"),
         {{QStringLiteral("Устройство фундамента"), QStringLiteral("м3")},
          {QStringLiteral("Бетонирование перекрытий"), QStringLiteral("м3")},
          {QStringLiteral("Устройство монолитных стен"), QStringLiteral("м3")},
          {QStringLiteral("Устройство отмостки"), QStringLiteral("м2")},
          {QStringLiteral("Армирование конструкций"), QStringLiteral("т")},
          {QStringLiteral("Устройство опалубки"), QStringLiteral("м2")}},
         {QStringLiteral("ленточного"), QStringLiteral("плитного"), QStringLiteral("столбчатого"),
          QStringLiteral("бетон В15"), QStringLiteral("бетон В20"), QStringLiteral("бетон В25"),
          QStringLiteral("с вибрированием"), QStringLiteral("с прогревом")},
         {QStringLiteral("толщина 100 мм"), QStringLiteral("толщина 150 мм"), QStringLiteral("толщина 200 мм"),
          QStringLiteral("толщина 300 мм"), QStringLiteral("глубина до 1 м"), QStringLiteral("глубина до 2 м")}},
        {QStringLiteral("Столярные работы"),
         {{QStringLiteral("Установка дверного блока"), QStringLiteral("шт")},
          {QStringLiteral("Установка оконного блока"), QStringLiteral("шт")},
          {QStringLiteral("Установка подоконника"), QStringLiteral("м.п.")},
          {QStringLiteral("Монтаж наличников"), QStringLiteral("м.п.")},
          {QStringLiteral("Установка откосов"), QStringLiteral("м.п.")},
          {QStringLiteral("Врезка замка"), QStringLiteral("шт")}},
         {QStringLiteral("деревянного"), QStringLiteral("из ПВХ"), QStringLiteral("алюминиевого"),
          QStringLiteral("межкомнатного"), QStringLiteral("входного"), QStringLiteral("с отделкой"),
          QStringLiteral("с регулировкой"), QStringLiteral("с запениванием")},
         {QStringLiteral("ширина 600 мм"), QStringLiteral("ширина 700 мм"), QStringLiteral("ширина 800 мм"),
          QStringLiteral("ширина 900 мм"), QStringLiteral("ширина 1200 мм"), QStringLiteral("ширина 1500 мм")}},
    };
    return list;
}

// Eight material themes, which give twenty groups together with the twelve work themes. Material
// units are those of a packaged product, such as "шт", where works use units of area or length.
const std::vector<Theme> &materialThemes()
{
    static const std::vector<Theme> list = {
        {QStringLiteral("Сухие смеси"),
         {{QStringLiteral("Штукатурка гипсовая"), QStringLiteral("шт")},
          {QStringLiteral("Штукатурка цементная"), QStringLiteral("шт")},
          {QStringLiteral("Шпаклёвка финишная"), QStringLiteral("шт")},
          {QStringLiteral("Шпаклёвка стартовая"), QStringLiteral("шт")},
          {QStringLiteral("Клей плиточный"), QStringLiteral("шт")},
          {QStringLiteral("Смесь для наливного пола"), QStringLiteral("шт")},
          {QStringLiteral("Смесь кладочная"), QStringLiteral("кг")}},
         {QStringLiteral("для внутренних работ"), QStringLiteral("для наружных работ"), QStringLiteral("влагостойкая"),
          QStringLiteral("морозостойкая"), QStringLiteral("белая"), QStringLiteral("серая"),
          QStringLiteral("быстротвердеющая"), QStringLiteral("армированная")},
         {QStringLiteral("мешок 5 кг"), QStringLiteral("мешок 20 кг"), QStringLiteral("мешок 25 кг"),
          QStringLiteral("мешок 30 кг"), QStringLiteral("мешок 40 кг"), QStringLiteral("мешок 50 кг")}},
        {QStringLiteral("Лакокрасочные материалы"),
         {{QStringLiteral("Краска водоэмульсионная"), QStringLiteral("шт")},
          {QStringLiteral("Краска акриловая"), QStringLiteral("шт")},
          {QStringLiteral("Эмаль алкидная"), QStringLiteral("шт")},
          {QStringLiteral("Грунтовка акриловая"), QStringLiteral("шт")},
          {QStringLiteral("Лак паркетный"), QStringLiteral("шт")},
          {QStringLiteral("Колер"), QStringLiteral("шт")}},
         {QStringLiteral("белая"), QStringLiteral("матовая"), QStringLiteral("глянцевая"), QStringLiteral("полуматовая"),
          QStringLiteral("моющаяся"), QStringLiteral("фасадная"), QStringLiteral("интерьерная"),
          QStringLiteral("антисептическая")},
         {QStringLiteral("0,9 л"), QStringLiteral("2,5 л"), QStringLiteral("3 кг"), QStringLiteral("5 л"),
          QStringLiteral("10 л"), QStringLiteral("14 кг"), QStringLiteral("25 кг")}},
        {QStringLiteral("Плитка и камень"),
         {{QStringLiteral("Плитка керамическая"), QStringLiteral("м2")},
          {QStringLiteral("Керамогранит"), QStringLiteral("м2")},
          {QStringLiteral("Мозаика стеклянная"), QStringLiteral("м2")},
          {QStringLiteral("Камень облицовочный"), QStringLiteral("м2")},
          {QStringLiteral("Плитка тротуарная"), QStringLiteral("м2")}},
         {QStringLiteral("настенная"), QStringLiteral("напольная"), QStringLiteral("глазурованная"),
          QStringLiteral("матовая"), QStringLiteral("полированная"), QStringLiteral("структурированная"),
          QStringLiteral("противоскользящая")},
         {QStringLiteral("200×300 мм"), QStringLiteral("250×400 мм"), QStringLiteral("300×300 мм"),
          QStringLiteral("300×600 мм"), QStringLiteral("600×600 мм"), QStringLiteral("600×1200 мм")}},
        {QStringLiteral("Пиломатериалы"),
         {{QStringLiteral("Брус"), QStringLiteral("м3")},
          {QStringLiteral("Доска обрезная"), QStringLiteral("м3")},
          {QStringLiteral("Доска строганая"), QStringLiteral("м3")},
          {QStringLiteral("Фанера"), QStringLiteral("шт")},
          {QStringLiteral("Плита ОСП"), QStringLiteral("шт")},
          {QStringLiteral("Рейка"), QStringLiteral("м.п.")}},
         {QStringLiteral("сосна"), QStringLiteral("ель"), QStringLiteral("лиственница"), QStringLiteral("берёза"),
          QStringLiteral("сорт 1"), QStringLiteral("сорт 2"), QStringLiteral("камерной сушки"),
          QStringLiteral("естественной влажности")},
         {QStringLiteral("50×50 мм"), QStringLiteral("50×100 мм"), QStringLiteral("50×150 мм"),
          QStringLiteral("100×100 мм"), QStringLiteral("150×150 мм"), QStringLiteral("25×100 мм"),
          QStringLiteral("толщина 12 мм"), QStringLiteral("толщина 18 мм")}},
        {QStringLiteral("Электротехнические изделия"),
         {{QStringLiteral("Кабель ВВГнг"), QStringLiteral("м.п.")},
          {QStringLiteral("Провод ПВС"), QStringLiteral("м.п.")},
          {QStringLiteral("Розетка"), QStringLiteral("шт")},
          {QStringLiteral("Выключатель"), QStringLiteral("шт")},
          {QStringLiteral("Светильник"), QStringLiteral("шт")},
          {QStringLiteral("Автоматический выключатель"), QStringLiteral("шт")},
          {QStringLiteral("Гофротруба"), QStringLiteral("м.п.")}},
         {QStringLiteral("медный"), QStringLiteral("трёхжильный"), QStringLiteral("двухжильный"),
          QStringLiteral("с заземлением"), QStringLiteral("накладной"), QStringLiteral("встраиваемый"),
          QStringLiteral("светодиодный"), QStringLiteral("белый")},
         {QStringLiteral("3×1,5"), QStringLiteral("3×2,5"), QStringLiteral("3×4"), QStringLiteral("2×0,75"),
          QStringLiteral("16 А"), QStringLiteral("25 А"), QStringLiteral("32 А"), QStringLiteral("диаметр 20 мм")}},
        {QStringLiteral("Сантехнические материалы"),
         {{QStringLiteral("Труба полипропиленовая"), QStringLiteral("м.п.")},
          {QStringLiteral("Труба канализационная"), QStringLiteral("м.п.")},
          {QStringLiteral("Фитинг"), QStringLiteral("шт")},
          {QStringLiteral("Смеситель"), QStringLiteral("шт")},
          {QStringLiteral("Кран шаровой"), QStringLiteral("шт")},
          {QStringLiteral("Радиатор биметаллический"), QStringLiteral("шт")}},
         {QStringLiteral("армированная"), QStringLiteral("PN20"), QStringLiteral("PN25"), QStringLiteral("для ванны"),
          QStringLiteral("для кухни"), QStringLiteral("латунный"), QStringLiteral("хромированный"),
          QStringLiteral("угловой")},
         {QStringLiteral("диаметр 20 мм"), QStringLiteral("диаметр 25 мм"), QStringLiteral("диаметр 32 мм"),
          QStringLiteral("диаметр 50 мм"), QStringLiteral("диаметр 110 мм"), QStringLiteral("1/2\""),
          QStringLiteral("3/4\""), QStringLiteral("10 секций")}},
        {QStringLiteral("Гипсокартон и профиль"),
         {{QStringLiteral("Лист гипсокартонный"), QStringLiteral("шт")},
          {QStringLiteral("Профиль стоечный"), QStringLiteral("шт")},
          {QStringLiteral("Профиль направляющий"), QStringLiteral("шт")},
          {QStringLiteral("Профиль потолочный"), QStringLiteral("шт")},
          {QStringLiteral("Подвес прямой"), QStringLiteral("шт")},
          {QStringLiteral("Саморез"), QStringLiteral("упак")}},
         {QStringLiteral("стандартный"), QStringLiteral("влагостойкий"), QStringLiteral("огнестойкий"),
          QStringLiteral("оцинкованный"), QStringLiteral("усиленный"), QStringLiteral("по металлу"),
          QStringLiteral("по дереву")},
         {QStringLiteral("9,5 мм"), QStringLiteral("12,5 мм"), QStringLiteral("50×50 мм"), QStringLiteral("60×27 мм"),
          QStringLiteral("28×27 мм"), QStringLiteral("длина 3 м"), QStringLiteral("длина 4 м"),
          QStringLiteral("3,5×25 мм")}},
        {QStringLiteral("Кровельные материалы"),
         {{QStringLiteral("Металлочерепица"), QStringLiteral("м2")},
          {QStringLiteral("Профнастил"), QStringLiteral("м2")},
          {QStringLiteral("Черепица гибкая"), QStringLiteral("м2")},
          {QStringLiteral("Мембрана гидроизоляционная"), QStringLiteral("м2")},
          {QStringLiteral("Утеплитель минераловатный"), QStringLiteral("м3")},
          {QStringLiteral("Желоб водосточный"), QStringLiteral("шт")}},
         {QStringLiteral("оцинкованная"), QStringLiteral("с полимерным покрытием"), QStringLiteral("матовая"),
          QStringLiteral("глянцевая"), QStringLiteral("паропроницаемая"), QStringLiteral("негорючий"),
          QStringLiteral("плотность 35"), QStringLiteral("плотность 45")},
         {QStringLiteral("0,45 мм"), QStringLiteral("0,5 мм"), QStringLiteral("толщина 50 мм"),
          QStringLiteral("толщина 100 мм"), QStringLiteral("рулон 75 м2"), QStringLiteral("длина 3 м"),
          QStringLiteral("упаковка 3 м2")}},
    };
    return list;
}

// Where the same head comes round again in a group, its section is for other conditions.
const QStringList &workPlaces()
{
    // Used as places by planSide for work sections. Example: a theme with 6 heads and 16 sections
    // takes place 0 for sections 6 to 11 and place 1 for sections 12 to 15. If a group had more
    // than five rounds of heads, the places would wrap round and repeat.
    static const QStringList list = {
        QStringLiteral("в жилых помещениях"),
        QStringLiteral("на лестничных клетках"),
        QStringLiteral("в подвалах"),
        QStringLiteral("на высоте более 3 м"),
    };
    return list;
}

const QStringList &materialClasses()
{
    // Used as places on the materials side. Example: "Сухие смеси" has 7 heads and 11 sections, so
    // sections 7 to 10 get "эконом-класса".
    static const QStringList list = {
        QStringLiteral("эконом-класса"),
        QStringLiteral("премиум-класса"),
        QStringLiteral("импортного производства"),
    };
    return list;
}

// The third part of an item's name; the empty one leaves it out.
const QStringList &workConditions()
{
    // Six conditions, so every sixth combination in a work section has no third part.
    static const QStringList list = {
        QString(),
        QStringLiteral("с подготовкой основания"),
        QStringLiteral("в стеснённых условиях"),
        QStringLiteral("из материала заказчика"),
        QStringLiteral("в зимних условиях"),
        QStringLiteral("с уборкой мусора"),
    };
    return list;
}

const QStringList &materialConditions()
{
    // Five conditions for materials, the first empty. In a material item name a condition comes
    // after a comma, just as it does for works.
    static const QStringList list = {
        QString(),
        QStringLiteral("ГОСТ"),
        QStringLiteral("ТУ"),
        QStringLiteral("отечественного производства"),
        QStringLiteral("поставка под заказ"),
    };
    return list;
}

// One row of the Catalog table, in the order fillCatalog binds its columns.
struct Row
{
    int id = 0;
    // Id of the parent row: WorksId or MaterialsId for groups, a group for sections, a section for
    // items.
    int parentD = 0;
    QString name;
    QString unit;
    // Left empty for group and section rows, and for the items where addItems draws no price.
    std::optional<Money> price;
    // Groups use LineKind::Sections, item sections use LineKind::Works and items use
    // LineKind::Work. holdsCatalog tells items from everything else by this value alone.
    int tip = LineKind::Work;
};

// A section that holds items, with what its items' names and prices are made of.
struct ItemSection
{
    int id = 0;
    const Theme *theme = nullptr;
    // Points into theme->heads, so it lives exactly as long as the theme list.
    const Head *head = nullptr;
    QString place;  // empty for the first section of a head
    bool works = true;
    // Filled in by spreadItems, after every section of both sides has been planned.
    int items = 0;
    // Set in planCatalog just before addItems is called. addItems scales it to between 60% and
    // 300% for each item.
    int basePrice = 0;  // kopecks
};

// The sections of one side ("Работы" or "Материалы"): a group for each theme, and under the
// groups count sections, the heads of a theme in turn and then once more for the next place.
void planSide(const std::vector<Theme> &themes, const QStringList &places, bool works, int parentId, int count,
              int &nextId, std::vector<Row> &rows, std::vector<ItemSection> &sections)
{
    // Every theme gets a group row, even one that would get no sections when count is smaller than
    // the number of themes.
    const int groups = static_cast<int>(themes.size());
    for (int g = 0; g < groups; ++g) {
        const Theme &theme = themes[static_cast<size_t>(g)];
        // Each group takes its id before its own sections, so a group and its sections get
        // consecutive ids.
        const int groupId = nextId++;
        rows.push_back({groupId, parentId, theme.group, {}, {}, LineKind::Sections});
        // Spreads count evenly, giving one more section to the first count % groups groups.
        // Example: 190 work sections over 12 groups gives 15 rem 10, so groups 0 to 9 get 16
        // sections and groups 10 and 11 get 15. The 87 material sections over 8 groups give 11
        // each to the first seven and 10 to the last.
        const int inGroup = count / groups + (g < count % groups ? 1 : 0);
        const int heads = static_cast<int>(theme.heads.size());
        for (int s = 0; s < inGroup; ++s) {
            ItemSection section;
            section.id = nextId++;
            section.theme = &theme;
            // Heads are used in turn, so section s reuses head s % heads once every head has had a
            // section.
            section.head = &theme.heads[static_cast<size_t>(s % heads)];
            // The first round of heads gets no place. Round r (from s = r·heads) gets places[r −
            // 1], so repeated heads still have different section names.
            if (s >= heads)
                section.place = places.at((s / heads - 1) % places.size());
            section.works = works;
            QString name = section.head->name;
            if (!section.place.isEmpty())
                name += u' ' + section.place;
            // The section row takes the head's name plus its place but no unit or price. Its items
            // carry those.
            rows.push_back({section.id, groupId, name, {}, {}, LineKind::Works});
            // The copy keeps the id, so addItems can later hang items under this row.
            sections.push_back(section);
        }
    }
}

// Spreads the items over the sections, each section a random share, so that they add up.
void spreadItems(Rng &rng, int items, std::vector<ItemSection> &sections)
{
    // One weight per section, drawn in section order. This is the first use of the Rng in
    // planCatalog, so changing the section count shifts every later draw.
    std::vector<std::int64_t> weights;
    for (size_t i = 0; i < sections.size(); ++i)
        weights.push_back(rng.between(40, 160));
    const std::int64_t total = std::accumulate(weights.begin(), weights.end(), std::int64_t(0));
    std::int64_t before = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::int64_t upTo = before + weights[i];
        // Each section gets the difference of two floored running shares, so the counts add up to
        // exactly items: the last upTo equals total and gives items·total/total = items. Example:
        // items = 1000, total = 27700, the first weight 100 gives 1000·100/27700 = 3. The products
        // are 64-bit because items·upTo can reach about 100000 × 44320, which is beyond int.
        sections[i].items = static_cast<int>(items * upTo / total - items * before / total);
        before = upTo;
    }
}

// The items of one section: every combination of kind, size and condition once, in a shuffled
// order; a section with more items than combinations counts them out in variants.
void addItems(Rng &rng, const ItemSection &section, int &nextId, std::vector<Row> &rows)
{
    // Needs a section whose theme and head pointers were set by planSide and whose items was set
    // by spreadItems.
    const Theme &theme = *section.theme;
    const QStringList &conditions = section.works ? workConditions() : materialConditions();
    const int kinds = static_cast<int>(theme.kinds.size());
    const int sizes = static_cast<int>(theme.sizes.size());
    // Example: "Штукатурные работы" has 10 kinds, 7 sizes and 6 work conditions, giving 420
    // combinations. Every list is non-empty, so this is never zero.
    const int combinations = kinds * sizes * static_cast<int>(conditions.size());
    // The stride is moved up to the first value coprime to combinations. Then i·stride + offset
    // taken modulo combinations visits every combination exactly once for i = 0 … combinations −
    // 1, in an order that looks shuffled.
    int stride = rng.between(1000, 9000);
    while (std::gcd(stride, combinations) != 1)
        ++stride;
    // A random start, so sections of the same theme and condition list do not list their names in
    // the same order.
    const int offset = rng.between(0, combinations - 1);
    // Work items read like "гипсовая 20 мм", and material items like "гипсовая, мешок 30 кг".
    const QString sizeSeparator = section.works ? QStringLiteral(" ") : QStringLiteral(", ");

    for (int i = 0; i < section.items; ++i) {
        // From i = combinations on, the sequence repeats from its start, so later items reuse
        // earlier combinations.
        const int combination = static_cast<int>((std::int64_t(i) * stride + offset) % combinations);
        // Decodes the combination as mixed radix: kind is the lowest digit, then size, then
        // condition. Example with 10 kinds and 7 sizes: 123 gives kind 3, size 12 % 7 = 5 and
        // condition 123 / 70 = 1.
        const QString &condition = conditions.at(combination / (kinds * sizes));
        QString name = section.head->name + u' ' + theme.kinds.at(combination % kinds) + sizeSeparator
            + theme.sizes.at(combination / kinds % sizes);
        if (!condition.isEmpty())
            name += QStringLiteral(", ") + condition;
        if (!section.place.isEmpty())
            name += QStringLiteral(", ") + section.place;
        // A repeated combination would otherwise give a name already in the section. Example: with
        // 420 combinations, item 420 is marked "(вариант 2)" and item 840 is marked "(вариант 3)".
        if (i >= combinations)
            name += QStringLiteral(" (вариант %1)").arg(i / combinations + 1);
        std::optional<Money> price;
        // The chance draw decides whether this item gets no price at all. The draw happens for
        // every item, so the rest of the sequence does not depend on the outcome.
        if (!rng.chance(1)) {
            // The base price in kopecks, times a factor from 60 to 300 percent. Example: base
            // 10000 kopecks and factor 150 give 15000 kopecks.
            const std::int64_t kopecks = std::int64_t(section.basePrice) * rng.between(60, 300) / 100;
            // Converts kopecks into Money's own units by multiplying by Money::Scale / 100.
            price = Money::fromUnits(std::max<std::int64_t>(kopecks, 1) * (Money::Scale / 100));
        }
        // Each item takes the next id, so item ids follow section order and run straight on from
        // the last section id.
        rows.push_back({nextId++, section.id, name, section.head->unit, price, LineKind::Work});
    }
}

// Every row of the catalog besides the three that a new database already has.
std::vector<Row> planCatalog(int items)
{
    // Depends only on Seed and items, so a given size always gives the same rows. The order of the
    // draws below also shapes the data.
    Rng rng(Seed + static_cast<std::uint64_t>(items));
    std::vector<Row> rows;
    std::vector<ItemSection> sections;
    // Planned ids start just above the rows Schema::create already wrote.
    int nextId = FixedRows + 1;
    const int groups = static_cast<int>(workThemes().size() + materialThemes().size());
    // Whatever SectionRows leaves after the fixed rows and the group rows: 300 − 3 − 20 = 277
    // sections hold items.
    const int itemSections = CatalogData::SectionRows - FixedRows - groups;
    planSide(workThemes(), workPlaces(), true, WorksId, WorkSections, nextId, rows, sections);
    // Materials get the item sections that works leave over: 277 − 190 = 87.
    planSide(materialThemes(), materialClasses(), false, MaterialsId, itemSections - WorkSections, nextId, rows,
             sections);
    // Runs only once both sides are planned, so items are weighted across all 277 sections of
    // works and materials together.
    spreadItems(rng, items, sections);
    for (ItemSection &section : sections) {
        // Works from 50 rubles to 2,500 a unit, materials from 20 to 8,000.
        section.basePrice = section.works ? rng.between(5000, 250000) : rng.between(2000, 800000);
        // Sections are filled in id order, so all item ids lie above every section id.
        addItems(rng, section, nextId, rows);
    }
    return rows;
}

// Whether the database holds exactly the rows it was built with: a benchmark that adds an item
// takes it out again, but an interrupted run may leave one behind.
bool holdsCatalog(Database &db, int items)
{
    // Must equal the requested count. An item left behind by an interrupted benchmark raises it by
    // one.
    const int itemRows =
        db.scalar(QStringLiteral("select count(*) from Catalog where Tip = ?"), {LineKind::Work}).toInt();
    // All non-item rows together: the three fixed rows, the groups and the item sections.
    const int sectionRows =
        db.scalar(QStringLiteral("select count(*) from Catalog where Tip <> ?"), {LineKind::Work}).toInt();
    // An extra row that was later deleted still leaves a gap that the counts alone would miss.
    // Only the largest id shows it.
    const int largestId = db.scalar(QStringLiteral("select max(Id) from Catalog")).toInt();
    // With ids dense from 1, the largest id is items + SectionRows. Example: a 1000-item catalog
    // must end at id 1300.
    return itemRows == items && sectionRows == CatalogData::SectionRows
        && largestId == items + CatalogData::SectionRows;
}

// Expects a database that holds only the rows Schema::create writes, since planned ids start right
// after them.
void fillCatalog(Database &db, int items)
{
    // The whole catalog is planned in memory first, about items + 297 rows, before anything is
    // written.
    const std::vector<Row> rows = planCatalog(items);
    using namespace SqlValue;
    // Every row is inserted inside this one transaction, and it is committed once, after the last
    // insert.
    Transaction transaction(db);
    DataGenerator::Inserter insert(
        db, QStringLiteral("insert into Catalog (Id, ParentD, Name, EdIzm, Price, Tip) values (?, ?, ?, ?, ?, ?)"));
    for (const Row &row : rows) {
        // Names and units go through SqlValue::text with the Name and Unit field widths. An empty
        // price goes through money just like a set one.
        insert.run({row.id, row.parentD, text(row.name, FieldWidth::Name), text(row.unit, FieldWidth::Unit),
                    money(row.price), row.tip});
    }
    transaction.commit();
    // Checked after the commit, so the check sees what the database actually stored and not just
    // what was planned. A mismatch throws the std::runtime_error that the header promises.
    if (!holdsCatalog(db, items))
        throw std::runtime_error("bench data: the catalog of " + std::to_string(items)
                                 + " items came out with other rows than planned");
}

} // namespace

namespace CatalogData {

QString ensureCatalog(const QString &dataDir, int items)
{
    // Example: items = 1000 gives the folder dataDir/catalog/1000.
    const QString programDir = QDir(dataDir).filePath(QStringLiteral("catalog/%1").arg(items));
    // Example: "catalog-2/1000". Both the generator version and the size are in the stamp, so a
    // change to either calls for a new database.
    const QString stamp = QString::fromUtf16(GeneratorVersion) + u'/' + QString::number(items);
    // The lambdas take items by value, because ensureDatabase may call them after this function's
    // parameters are gone. One builds the database with fillCatalog, and the other checks an
    // existing database with holdsCatalog.
    return DataGenerator::ensureDatabase(
        programDir, stamp, [items](Database &db) { fillCatalog(db, items); },
        [items](Database &db) { return holdsCatalog(db, items); });
}

} // namespace CatalogData
