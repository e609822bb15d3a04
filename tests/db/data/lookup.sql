-- The table every lookup test reads, in SQL that SQLite and PostgreSQL
-- both accept. Names are unquoted, so PostgreSQL keeps them in lower case.
CREATE TABLE ITEMS (
  CODE VARCHAR(40),
  TEXT VARCHAR(200),
  NOTE VARCHAR(200),
  QTY INTEGER
);
INSERT INTO ITEMS VALUES ('ABC', 'Apple basket', NULL, 3);
INSERT INTO ITEMS VALUES ('DUP', 'first', 'one', 1);
INSERT INTO ITEMS VALUES ('DUP', 'second', 'two', 2);
INSERT INTO ITEMS VALUES ('O''BRIEN%_X', 'quoted key', NULL, 4);
INSERT INTO ITEMS VALUES ('', 'empty key', NULL, 5);

-- What the hostile names would reach if they ever got into a statement.
CREATE TABLE SECRETS (CODE VARCHAR(40), TEXT VARCHAR(200));
INSERT INTO SECRETS VALUES ('ABC', 'leaked');
