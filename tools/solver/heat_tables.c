/* Temperature tables for the solver program's film and flux routines (film.f, dflux.f): a film
   coefficient or a heat generation that changes with temperature.

   The deck carries each table as comment lines, which the solver's own reader skips:

     **HEAT TABLE,<n>,<sink temperature>
     **HEAT ROW,<temperature>,<value>        one line per row, temperatures ascending

   A *FILM face labelled F<face>NU<n> and a *DFLUX load labelled BFNU<n> (or S<face>NU<n>) take
   table n. The value at a temperature is interpolated linearly between the rows and held at the
   first or last row's value outside them; a film also takes the table's sink temperature. The
   deck is the one the solver reads: its job name comes from the command line, found as the
   solver's main finds it (the argument after -i, else the first argument).

   The routines are called from the solver's assembly threads: the tables are read once, on the
   first call, and only read after that. A missing or malformed table stops the solver with an
   *ERROR line, as the solver's own input errors do. */

#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  double temperature;
  double value;
} Row;

typedef struct {
  long number;
  double sink;
  Row* rows;
  size_t count;
} Table;

/* As the deck writer (platform/engine/fea/src/solve/DeckText.cpp) writes them. */
static const char kTableTag[] = "**HEAT TABLE,";
static const char kRowTag[] = "**HEAT ROW,";
enum { kLabelLength = 20, kNumberStart = 4, kExitCode = 201 };

static Table* tables;
static size_t tableCount;
static pthread_once_t tablesRead = PTHREAD_ONCE_INIT;

_Noreturn static void Stop(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printf("*ERROR in the temperature tables: ");
  vprintf(format, arguments);
  printf("\n");
  va_end(arguments);
  fflush(stdout);
  exit(kExitCode);
}

static void* Grown(void* block, size_t count, size_t size) {
  void* grown = realloc(block, count * size);
  if (!grown) Stop("out of memory");
  return grown;
}

/* The deck's name: the solver's job name (the argument after -i, else the first) and ".inp". */
static char* DeckName(void) {
  FILE* file = fopen("/proc/self/cmdline", "rb");
  if (!file) Stop("the command line cannot be read (%s)", strerror(errno));
  char* text = NULL;
  size_t length = 0;
  for (int c; (c = fgetc(file)) != EOF;) {
    text = Grown(text, length + 2, 1);
    text[length++] = (char)c;
  }
  fclose(file);
  if (!text) Stop("the command line is empty");
  text[length] = '\0';
  const char *job = NULL, *first = NULL;
  const char* end = text + length;
  const char* argument = text + strlen(text) + 1; /* past the program's own name */
  for (; argument < end; argument += strlen(argument) + 1) {
    if (!first) first = argument;
    if (strcmp(argument, "-i") == 0 && argument + 3 <= end) {
      job = argument + 3;
      break;
    }
  }
  if (!job) job = first;
  if (!job || !*job) Stop("the command line names no job");
  char* deck = Grown(NULL, strlen(job) + 5, 1);
  strcpy(deck, job);
  strcat(deck, ".inp");
  free(text);
  return deck;
}

/* Reads `count` comma-separated numbers after a tag; nonzero when the line holds just those. */
static int Numbers(const char* text, double* numbers, int count) {
  for (int i = 0; i < count; ++i) {
    char* end = NULL;
    errno = 0;
    numbers[i] = strtod(text, &end);
    if (end == text || errno == ERANGE || !isfinite(numbers[i])) return 0;
    text = end + strspn(end, " \t");
    if (i + 1 < count) {
      if (*text != ',') return 0;
      ++text;
    }
  }
  return text[strspn(text, " \t\r\n")] == '\0';
}

static Table* Find(long number) {
  for (size_t i = 0; i < tableCount; ++i)
    if (tables[i].number == number) return &tables[i];
  return NULL;
}

static void ReadLine(const char* line, const char* deck, long lineNumber) {
  double numbers[2];
  if (strncmp(line, kTableTag, sizeof kTableTag - 1) == 0) {
    if (!Numbers(line + sizeof kTableTag - 1, numbers, 2) || numbers[0] < 1 || numbers[0] > 1e9 ||
        numbers[0] != floor(numbers[0]))
      Stop("line %ld of %s is not a table's number and sink temperature", lineNumber, deck);
    if (Find((long)numbers[0])) Stop("table %ld is given twice in %s", (long)numbers[0], deck);
    tables = Grown(tables, tableCount + 1, sizeof *tables);
    tables[tableCount++] = (Table){(long)numbers[0], numbers[1], NULL, 0};
  } else if (strncmp(line, kRowTag, sizeof kRowTag - 1) == 0) {
    if (tableCount == 0) Stop("line %ld of %s is a row before any table", lineNumber, deck);
    Table* table = &tables[tableCount - 1];
    if (!Numbers(line + sizeof kRowTag - 1, numbers, 2))
      Stop("line %ld of %s is not a row of a temperature and a value", lineNumber, deck);
    if (table->count > 0 && !(numbers[0] > table->rows[table->count - 1].temperature))
      Stop("the temperatures of table %ld do not ascend (line %ld of %s)", table->number, lineNumber, deck);
    table->rows = Grown(table->rows, table->count + 1, sizeof *table->rows);
    table->rows[table->count++] = (Row){numbers[0], numbers[1]};
  }
}

static void ReadTables(void) {
  char* deck = DeckName();
  FILE* file = fopen(deck, "r");
  if (!file) Stop("the deck %s cannot be read (%s)", deck, strerror(errno));
  char* line = NULL;
  size_t size = 0;
  long lineNumber = 0;
  while (getline(&line, &size, file) != -1) ReadLine(line, deck, ++lineNumber);
  free(line);
  fclose(file);
  for (size_t i = 0; i < tableCount; ++i)
    if (tables[i].count == 0) Stop("table %ld of %s has no rows", tables[i].number, deck);
  free(deck);
}

/* The table number of a label (its blanks cut off): the digits after its first four characters. */
static long TableNumber(const char* label, size_t length) {
  long number = 0;
  size_t i = kNumberStart;
  for (; i < length && label[i] >= '0' && label[i] <= '9' && number < 1000000000; ++i)
    number = number * 10 + (label[i] - '0');
  if (i < length || number <= 0) Stop("the load label %.*s names no table", (int)length, label);
  return number;
}

static double Interpolated(const Table* table, double temperature) {
  const Row* rows = table->rows;
  const size_t last = table->count - 1;
  if (!(temperature > rows[0].temperature)) return rows[0].value;
  if (temperature >= rows[last].temperature) return rows[last].value;
  size_t i = 1;
  while (rows[i].temperature < temperature) ++i;
  const double share = (temperature - rows[i - 1].temperature) / (rows[i].temperature - rows[i - 1].temperature);
  return rows[i - 1].value + share * (rows[i].value - rows[i - 1].value);
}

/* Fortran: call heattable(label, temperature, value, sink). The value of the label's table at the
   temperature, and the table's sink temperature. */
void heattable_(const char* label, const double* temperature, double* value, double* sink, size_t labelLength) {
  pthread_once(&tablesRead, ReadTables);
  size_t length = labelLength < kLabelLength ? labelLength : kLabelLength;
  while (length > 0 && label[length - 1] == ' ') --length; /* Fortran pads with blanks */
  const long number = TableNumber(label, length);
  const Table* table = Find(number);
  if (!table) Stop("table %ld of the load label %.*s is not in the deck", number, (int)length, label);
  *value = Interpolated(table, *temperature);
  *sink = table->sink;
}
