/* Development copy of the store database: the tables and columns the
   terminal reads and writes. The real database belongs to the desktop
   accounting program; this one exists so that the terminal can be built,
   tested and demonstrated without it.

   Run on a brand-new database, after the caller's
     create database '<file>' user 'SYSDBA' default character set UTF8;
   e.g. with `isql-fb -q -b -ch UTF8 -i`. Names are left unquoted so that the
   screens can write them in any case.

   Ids: the terminal never sends the id of a row it inserts, so every table
   has a generator and a before-insert trigger that fills a null id. A row
   inserted with an explicit id keeps it (the demo data does that). */

/* ---------------------------------------------------------------- users */

create table kul (
  kulid               integer not null,
  kulad               varchar(5),
  kulsifre            varchar(5),
  kuladi              varchar(20),
  kulsoyadi           varchar(20),
  kulbirim            varchar(20),
  kulekran            char(1),
  kulekranyetki       char(1),
  cariekran           char(1),
  cariekranyetki      char(1),
  urunekran           char(1),
  urunekranyetki      char(1),
  stokekran           char(1),
  stokekranyetki      char(1),
  satisekran          char(1),
  satisekranyetki     char(1),
  ceksenetekran       char(1),
  ceksenetekranyetki  char(1),
  kasaekran           char(1),
  kasaekranyetki      char(1),
  raporekran          char(1),
  raporekranyetki     char(1),
  parsatekran         char(1),
  parsatekranyetki    char(1),
  constraint pk_kul primary key (kulid)
);

/* ------------------------------------------------------------- products */

create table urunler (
  uid            bigint not null,
  ukod           varchar(10),
  ubarkod        varchar(20),
  obrk2          varchar(20),
  uad            varchar(100),
  ubirim         varchar(10),
  usonalfiyat    double precision,
  usonsatfiy     double precision,
  ugrup1         varchar(10),
  ugrup2         varchar(10),
  ugrup3         varchar(10),
  ufirma         varchar(30),
  ukdvdahilmi    varchar(1),
  userino        varchar(20),
  upartino       varchar(10),
  ukdvmatrah     integer,
  uotv           integer,
  ukarmarji      integer,
  udepoaltsinir  integer,
  udepoustsinir  integer,
  uakpas         varchar(1),
  ustkgtar       date,
  constraint pk_urunler primary key (uid)
);

create table urungrup (
  ugid      integer not null,
  ugrupno   varchar(10),
  ugrupadi  varchar(10),
  constraint pk_urungrup primary key (ugid)
);

create table rafbarkodu (
  rfbrkid     integer not null,
  rfurid      varchar(10),
  rfbrkdno    varchar(20),
  rfbrkdurad  varchar(100),
  rfsatfiy    varchar(10),
  constraint pk_rafbarkodu primary key (rfbrkid)
);

create table ufiydeg (
  ufid         integer not null,
  uid          bigint,
  ufkod        varchar(10),
  ufad         varchar(100),
  ufirma       varchar(30),
  ualfiy       double precision,
  usatfiy      double precision,
  ukdvdahilmi  char(1),
  utarih       date,
  ufatid       varchar(10),
  constraint pk_ufiydeg primary key (ufid)
);

/* ---------------------------------------------------------------- stock */

create table stok (
  stid       integer not null,
  stuid      varchar(10),
  stuad      varchar(100),
  stbarkod   varchar(20),
  sttip      varchar(10),
  stadet     integer,
  stasfno    varchar(10),
  stasid     varchar(10),
  stistarih  date,
  constraint pk_stok primary key (stid)
);

create table stkokunan (
  stkokid    integer not null,
  stksymid   integer,
  stkbarkod  varchar(20),
  stkmiktar  integer,
  stkokuyan  varchar(20),
  stkdrm     integer,
  stkfark    integer,
  stkuid     varchar(10),
  constraint pk_stkokunan primary key (stkokid)
);

/* ----------------------------------------------------- purchase invoices */

create table alfatbaslik (
  alid              integer not null,
  alfatno           varchar(10),
  alfattarihi       date,
  alfatvadetarihi   date,
  alfattipi         varchar(10),
  alfatfirmaid      varchar(10),
  alfatfirmaadi     varchar(30),
  alfattoplam       double precision,
  alfatisktoplam    double precision,
  alfataratoplam    double precision,
  alfatekiskyuzde   integer,
  alfatekiskonto    double precision,
  alfatkdv1         double precision,
  alfatkdv2         double precision,
  alfatkdv3         double precision,
  alfatkdv1mtrh     integer,
  alfatkdv2mtrh     integer,
  alfatkdv3mtrh     integer,
  alfatkdvtop       double precision,
  alfatotvtop       double precision,
  alfatgeneltop     double precision,
  alfatak           varchar(1),
  alfatkul          varchar(5),
  alfstoktarihi     date,
  constraint pk_alfatbaslik primary key (alid)
);

create table alfatdetay (
  alfid           integer not null,
  alfbasid        bigint,
  alfatuid        varchar(10),
  alfurunkod      varchar(10),
  alfurunbarkod   varchar(20),
  alfurunad       varchar(100),
  alfmiktar       integer,
  alfbirim        varchar(10),
  alfkdv          integer,
  alfotv          integer,
  alftutar        double precision,
  alfataratoplam  double precision,
  alfist1         double precision,
  alfisk2         double precision,
  alfisk3         double precision,
  alfisktoplam    double precision,
  alfkdvtoplam    double precision,
  alfotvtoplam    double precision,
  alftoplam       double precision,
  alfatak         varchar(1),
  constraint pk_alfatdetay primary key (alfid)
);

/* -------------------------------------------------------- sales invoices */

create table sbaslik (
  satid          integer not null,
  satfatno       varchar(10),
  sattarihi      date,
  satvadetarihi  date,
  sattipi        varchar(10),
  sattip         varchar(10),
  satfirmaid     varchar(10),
  satfirmaadi    varchar(30),
  sattoplam      double precision,
  satisktoplam   double precision,
  sataratoplam   double precision,
  satekiskyuzde  integer,
  satekiskonto   double precision,
  satkdv1        double precision,
  satkdv2        double precision,
  satkdv3        double precision,
  satkdvt1       integer,
  satkdvt2       integer,
  satkdvt3       integer,
  satkdvtop      double precision,
  satotvtop      double precision,
  satgeneltop    double precision,
  satak          varchar(1),
  satkul         varchar(5),
  satsatan       varchar(10),
  satsatanak     varchar(1),
  satalan1       varchar(50),
  satalan2       varchar(50),
  satalan3       varchar(50),
  satalan4       varchar(50),
  satalan5       double precision,
  satalan6       integer,
  constraint pk_sbaslik primary key (satid)
);

create table sfatdetay (
  sfatid           integer not null,
  sfatbasid        bigint,
  sfatuid          varchar(10),
  sfaturunkod      varchar(10),
  sfaturunbarkod   varchar(20),
  sfaturunad       varchar(100),
  sfatmiktar       integer,
  sfatbirim        varchar(10),
  sfatkdv          integer,
  sfatotv          integer,
  sfattutar        double precision,
  sfataratoplam    double precision,
  sfatist1         double precision,
  sfatisk2         double precision,
  sfatisk3         double precision,
  sfatisktoplam    double precision,
  sfatkdvtoplam    double precision,
  sfatotvtoplam    double precision,
  sfattoplam       double precision,
  sfatalmaliyet    double precision,
  sfattar          date,
  sfatugr1         varchar(10),
  sfatugr2         varchar(10),
  sfatak           varchar(1),
  constraint pk_sfatdetay primary key (sfatid)
);

/* ----------------------------------------------------- current accounts */

create table cari (
  cid          integer not null,
  ctip         varchar(10),
  cfirmaadi    varchar(30),
  ctckimlikno  varchar(11),
  cadi         varchar(20),
  csoyadi      varchar(20),
  cadres       varchar(30),
  cilce        varchar(20),
  cil          varchar(20),
  ctel         varchar(13),
  ccep         varchar(13),
  cfax         varchar(13),
  cvergidaire  varchar(20),
  cvergino     varchar(20),
  cyetkili     varchar(30),
  cnot         varchar(100),
  cgrup1       varchar(10),
  cgrup2       varchar(10),
  cgrup3       varchar(10),
  crisklimit   bigint,
  ciskonto     integer,
  ceposta      varchar(30),
  constraint pk_cari primary key (cid)
);

create table carikart (
  ckid        bigint not null,
  chmfid      integer,
  ckmfad      varchar(30),
  cktarih     date,
  cktutar     double precision,
  ckodtip     varchar(10),
  cktip       varchar(10),
  cktipdetay  varchar(50),
  ckak        varchar(1),
  ckasfid     varchar(10),
  constraint pk_carikart primary key (ckid)
);

/* ------------------------------------------------------- print requests */

create table prntr (
  prnid     integer not null,
  prnfatno  varchar(10),
  prnuser   varchar(20),
  prnyazno  varchar(100),
  constraint pk_prntr primary key (prnid)
);

/* -------------------------------------------- lookups the screens make */

create index ix_urunler_ubarkod on urunler (ubarkod);
create index ix_urunler_obrk2 on urunler (obrk2);
create index ix_urunler_uad on urunler (uad);
/* A code that holds a scanned text is that text or longer: the sales scan
   finds the longer ones by their length instead of reading every code. */
create index ix_urunler_ubarkod_len on urunler computed by (char_length(ubarkod));
create index ix_urunler_obrk2_len on urunler computed by (char_length(obrk2));
create index ix_urungrup_ugrupno on urungrup (ugrupno);
create index ix_rafbarkodu_rfurid on rafbarkodu (rfurid);
create index ix_ufiydeg_uid on ufiydeg (uid);
create index ix_stok_stuid on stok (stuid);
/* Stock on hand sums a product's movements of two kinds only. */
create index ix_stok_stuid_sttip on stok (stuid, sttip);
create index ix_stok_stasfno on stok (stasfno);
create index ix_stok_stasid on stok (stasid);
create index ix_stkokunan_stksymid on stkokunan (stksymid);
create index ix_alfatbaslik_alfatno on alfatbaslik (alfatno);
create index ix_alfatbaslik_alfatak on alfatbaslik (alfatak);
create index ix_alfatbaslik_firmaadi on alfatbaslik (alfatfirmaadi);
create index ix_alfatdetay_alfbasid on alfatdetay (alfbasid);
create index ix_sbaslik_satfatno on sbaslik (satfatno);
create index ix_sbaslik_satak on sbaslik (satak);
create index ix_sbaslik_satfirmaadi on sbaslik (satfirmaadi);
create index ix_sfatdetay_sfatbasid on sfatdetay (sfatbasid);
create index ix_sfatdetay_sfatuid on sfatdetay (sfatuid);
/* A line names its sale by number, the header holds the number as text: the
   previous sales join on the text read as a number, the same expression as
   the screen's, so that this index serves it. */
create index ix_sbaslik_satfatno_num on sbaslik computed by
  (case when trim(satfatno) similar to '[0-9]{1,18}' then cast(trim(satfatno) as bigint) end);
create index ix_cari_cfirmaadi on cari (cfirmaadi);
/* The firm pick lists show the names in the Turkish alphabet's order, small
   and capital letters alike, a page at a time: the key stands each Turkish
   letter after its Latin base, the same expression as the screens'. */
create index ix_cari_cfirmaadi_tr on cari computed by (cast(replace(replace(replace(replace(replace(replace(upper(replace(left(cfirmaadi, 30), 'i', 'İ')), 'Ç', 'C~'), 'Ğ', 'G~'), 'İ', 'I~'), 'Ö', 'O~'), 'Ş', 'S~'), 'Ü', 'U~') as varchar(60)));
create index ix_carikart_chmfid on carikart (chmfid);
/* The slip sums a customer's debits and credits apart. */
create index ix_carikart_chmfid_ckodtip on carikart (chmfid, ckodtip);
create index ix_carikart_ckasfid on carikart (ckasfid);
create index ix_kul_kulad on kul (kulad);

/* ------------------------------------------------------------------ ids */

create generator g_kul;
create generator g_urunler;
create generator g_urungrup;
create generator g_rafbarkodu;
create generator g_ufiydeg;
create generator g_stok;
create generator g_stkokunan;
create generator g_alfatbaslik;
create generator g_alfatdetay;
create generator g_sbaslik;
create generator g_sfatdetay;
create generator g_cari;
create generator g_carikart;
create generator g_prntr;

set term ^ ;

create trigger kul_bi for kul active before insert position 0 as
begin
  if (new.kulid is null) then new.kulid = gen_id(g_kul, 1);
end^

create trigger urunler_bi for urunler active before insert position 0 as
begin
  if (new.uid is null) then new.uid = gen_id(g_urunler, 1);
end^

create trigger urungrup_bi for urungrup active before insert position 0 as
begin
  if (new.ugid is null) then new.ugid = gen_id(g_urungrup, 1);
end^

create trigger rafbarkodu_bi for rafbarkodu active before insert position 0 as
begin
  if (new.rfbrkid is null) then new.rfbrkid = gen_id(g_rafbarkodu, 1);
end^

create trigger ufiydeg_bi for ufiydeg active before insert position 0 as
begin
  if (new.ufid is null) then new.ufid = gen_id(g_ufiydeg, 1);
end^

create trigger stok_bi for stok active before insert position 0 as
begin
  if (new.stid is null) then new.stid = gen_id(g_stok, 1);
end^

create trigger stkokunan_bi for stkokunan active before insert position 0 as
begin
  if (new.stkokid is null) then new.stkokid = gen_id(g_stkokunan, 1);
end^

create trigger alfatbaslik_bi for alfatbaslik active before insert position 0 as
begin
  if (new.alid is null) then new.alid = gen_id(g_alfatbaslik, 1);
end^

create trigger alfatdetay_bi for alfatdetay active before insert position 0 as
begin
  if (new.alfid is null) then new.alfid = gen_id(g_alfatdetay, 1);
end^

create trigger sbaslik_bi for sbaslik active before insert position 0 as
begin
  if (new.satid is null) then new.satid = gen_id(g_sbaslik, 1);
end^

create trigger sfatdetay_bi for sfatdetay active before insert position 0 as
begin
  if (new.sfatid is null) then new.sfatid = gen_id(g_sfatdetay, 1);
end^

create trigger cari_bi for cari active before insert position 0 as
begin
  if (new.cid is null) then new.cid = gen_id(g_cari, 1);
end^

create trigger carikart_bi for carikart active before insert position 0 as
begin
  if (new.ckid is null) then new.ckid = gen_id(g_carikart, 1);
end^

create trigger prntr_bi for prntr active before insert position 0 as
begin
  if (new.prnid is null) then new.prnid = gen_id(g_prntr, 1);
end^

set term ; ^

commit;
